// A program of another account on Core's port, 127.0.0.1:7437, while this user's Core is down:
// nothing of this user's reaches it, neither the saved token nor a path, and every command says
// what happened in its own kind, with or without a proxy set. Around it, this user's Core gets the
// token as before. A proxy that the environment names is the user's choice and carries requests
// for other computers whoever runs it. The other account is a spare uid taken through setpriv,
// which needs root: elsewhere the file is skipped.
import assert from "node:assert/strict";
import { chmod, cp, mkdtemp, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { newCoreWorld } from "./lib/coreWorld.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { fixturesFolder } from "./lib/fixtureServer.mjs";
import { run } from "./lib/harness.mjs";

const asRoot = process.getuid() === 0;
const skip = asRoot ? false : "skipped: running as another account needs root (setpriv)";
const spareUid = 4242;
const endpoint = "http://127.0.0.1:7437";
const id = "here";
const token = "token-of-this-user-0123456789abcdef0123456789";
const refused = "Another user's program is listening at http://127.0.0.1:7437. Nothing was sent to it.";
const ownState = { version: "1.4.0", auth: { required: true, bearer: [token] } };
// The other account's program would answer as this user's Core, taking the token, with a
// version of its own.
const otherState = { version: "6.6.6", auth: { required: false, bearer: [token] } };

// An address of this computer's own outside 127.0.0.0/8, put on loopback in the file's network.
const ownAddress = "10.9.9.9";
// A cabinet on another computer, reached only through a proxy here.
const remoteEndpoint = "http://10.1.2.3:7437";

let world;
let copy;

// The fixtures, where the other account can read them.
async function readableFixtures() {
  const folder = await mkdtemp(path.join(tmpdir(), "palvane-e2e-fixtures-"));
  await cp(fixturesFolder, folder, { recursive: true });
  const open = async (at) => {
    await chmod(at, 0o755);
    for (const entry of await readdir(at, { withFileTypes: true })) {
      const inner = path.join(at, entry.name);
      await (entry.isDirectory() ? open(inner) : chmod(inner, 0o644));
    }
  };
  await open(folder);
  return folder;
}

// This user's Core for the length of `body`, which gets it.
async function withOwnCore(body) {
  const core = await startFakeCore({ state: ownState });
  try {
    return await body(core);
  } finally {
    await core.stop();
  }
}

const bearerRequests = (requests) =>
  requests.filter((request) => request.headers.authorization === `Bearer ${token}`).length;

before(async () => {
  if (!asRoot) {
    return;
  }
  const added = await run("ip", ["address", "add", `${ownAddress}/32`, "dev", "lo"]);
  assert.equal(added.code, 0, added.stderr);
  world = await newCoreWorld("stranger-port", {
    env: { DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS },
  });
  await world.release.publish({ version: "1.4.0" });
  copy = await readableFixtures();
});
after(async () => {
  await world?.end();
  if (copy) {
    await rm(copy, { recursive: true, force: true });
  }
});

const snapshot = (env) => world.invoke("cabinet_snapshot", { id, endpoint }, { env });

// A program of the spare account for the length of `body`: a fake Core, which answers requests
// sent to it as a proxy as it answers its own.
async function withOthers(listeners, body) {
  const started = [];
  try {
    for (const [host, port, state] of listeners) {
      started.push(await startFakeCore({ host, port, state, as: { uid: spareUid, fixtures: copy } }));
    }
    return await body(...started);
  } finally {
    await Promise.all(started.map((other) => other.stop()));
  }
}

for (const [name, proxied] of [
  ["", false],
  [", with HTTP_PROXY and ALL_PROXY set", true],
]) {
  test(`this user's Core gets the saved token, and another account's program on its port gets nothing${name}`, { skip, timeout: 240000 }, async (t) => {
    await withOthers([["127.0.0.1", 3128, ownState]], async (proxy) => {
      const env = proxied ? { HTTP_PROXY: proxy.origin, ALL_PROXY: proxy.origin } : {};
      await withOwnCore(async (core) => {
        const connected = await world.invoke("connect_cabinet", {
          id,
          endpoint,
          auth: { mode: "bearer", username: null, secret: token },
          keepCredentials: false,
        }, { env });
        assert.equal(connected.answer.ok, true, JSON.stringify(connected.answer));
        assert.equal(connected.answer.value.ok, true, JSON.stringify(connected.answer.value));
        assert.ok(bearerRequests(await core.requests()) > 0, "this user's Core was sent the token");
      });

      await withOthers([["127.0.0.1", 7437, otherState]], async (other) => {
        const rows = [
          ["cabinet_snapshot", { id, endpoint }, (answer) => assert.deepEqual(answer.value, { ok: false, latencyMs: null, health: null, error: refused })],
          ["connect_cabinet", { id, endpoint, auth: null, keepCredentials: true }, (answer) => assert.deepEqual(answer, { ok: false, error: refused })],
          ["cabinet_addons", { id, endpoint, action: "list" }, (answer) => assert.deepEqual(answer, { ok: false, error: refused })],
          ["cabinet_tabulet", { id, endpoint, action: "list" }, (answer) => assert.deepEqual(answer, { ok: false, error: refused })],
          ["sharing_status", { endpoint }, (answer) => assert.deepEqual(answer, { ok: false, error: refused })],
          ["palvane_health", { endpoint }, (answer) => assert.deepEqual(answer.value, { ok: false, latencyMs: null, label: "Offline" })],
          ["core_update_status", { endpoint }, (answer) => {
            assert.equal(answer.ok, true, JSON.stringify(answer));
            assert.equal(answer.value.installed, null);
            assert.doesNotMatch(JSON.stringify(answer), /6\.6\.6/);
          }],
          ["core_install", {}, (answer) => assert.deepEqual(answer, { ok: false, error: "Something is already answering on 127.0.0.1:7437. Stop it before installing Core." })],
        ];
        for (const [command, args, check] of rows) {
          const { answer } = await world.invoke(command, args, { env });
          t.diagnostic(`${command}: ${JSON.stringify(answer)}`);
          check(answer);
          assert.deepEqual(await other.requests(), [], `${command} sent nothing to the other account's program`);
        }
      });

      await withOwnCore(async (core) => {
        const { answer } = await snapshot(env);
        assert.equal(answer.value.ok, true, JSON.stringify(answer.value));
        assert.ok(bearerRequests(await core.requests()) > 0, "this user's Core is sent the token again");
      });
      // A loopback host never goes through the proxy.
      assert.deepEqual(await proxy.requests(), []);
    });
  });
}

test("a proxy of another account, on loopback or at this computer's own address, carries the health probe and a cabinet's snapshot", { skip, timeout: 120000 }, async (t) => {
  const remote = { id: "remote", endpoint: remoteEndpoint };
  await withOthers([["127.0.0.1", 3128, ownState], [ownAddress, 3128, ownState]], async (...proxies) => {
    for (const proxy of proxies) {
      const env = { HTTP_PROXY: proxy.origin };
      const health = await world.invoke("palvane_health", { endpoint: remoteEndpoint }, { env });
      t.diagnostic(`${proxy.origin}: ${JSON.stringify(health.answer)}`);
      assert.equal(health.answer.value.label, "Connected", JSON.stringify(health.answer));
      const snapshotted = await world.invoke("cabinet_snapshot", remote, { env });
      assert.equal(snapshotted.answer.value.ok, true, JSON.stringify(snapshotted.answer));
      const targets = (await proxy.requests()).map((request) => request.target);
      assert.ok(targets.length >= 2, JSON.stringify(targets));
      assert.ok(targets.every((target) => target.startsWith(`${remoteEndpoint}/`)), JSON.stringify(targets));
    }
  });
});

test("another account's program at this computer's own address, reached directly, gets nothing", { skip, timeout: 120000 }, async () => {
  const own = `http://${ownAddress}:7437`;
  const refusedHere = `Another user's program is listening at ${own}. Nothing was sent to it.`;
  await withOthers([["127.0.0.1", 3128, ownState], [ownAddress, 7437, otherState]], async (proxy, other) => {
    for (const env of [{}, { HTTP_PROXY: proxy.origin, NO_PROXY: ownAddress }]) {
      const { answer } = await world.invoke("cabinet_snapshot", { id: "own-address", endpoint: own }, { env });
      assert.deepEqual(answer.value, { ok: false, latencyMs: null, health: null, error: refusedHere });
      const health = await world.invoke("palvane_health", { endpoint: own }, { env });
      assert.equal(health.answer.value.label, "Offline", JSON.stringify(health.answer));
    }
    assert.deepEqual(await other.requests(), []);
    assert.deepEqual(await proxy.requests(), []);
  });
});
