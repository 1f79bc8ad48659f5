// A program of another account on Core's port, 127.0.0.1:7437, while this user's Core is down:
// nothing of this user's reaches it, neither the saved token nor a path, and every command says
// what happened in its own kind. Around it, this user's Core gets the token as before. The other
// account is a spare uid taken through setpriv, which needs root: elsewhere the file is skipped.
import assert from "node:assert/strict";
import { chmod, cp, mkdtemp, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { newCoreWorld } from "./lib/coreWorld.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { fixturesFolder } from "./lib/fixtureServer.mjs";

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

const snapshot = () => world.invoke("cabinet_snapshot", { id, endpoint });

test("this user's Core gets the saved token, and another account's program on its port gets nothing", { skip, timeout: 240000 }, async (t) => {
  await withOwnCore(async (core) => {
    const connected = await world.invoke("connect_cabinet", {
      id,
      endpoint,
      auth: { mode: "bearer", username: null, secret: token },
      keepCredentials: false,
    });
    assert.equal(connected.answer.ok, true, JSON.stringify(connected.answer));
    assert.equal(connected.answer.value.ok, true, JSON.stringify(connected.answer.value));
    assert.ok(bearerRequests(await core.requests()) > 0, "this user's Core was sent the token");
  });

  const other = await startFakeCore({ state: otherState, as: { uid: spareUid, fixtures: copy } });
  try {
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
      const { answer } = await world.invoke(command, args);
      t.diagnostic(`${command}: ${JSON.stringify(answer)}`);
      check(answer);
      assert.deepEqual(await other.requests(), [], `${command} sent nothing to the other account's program`);
    }
  } finally {
    await other.stop();
  }

  await withOwnCore(async (core) => {
    const { answer } = await snapshot();
    assert.equal(answer.value.ok, true, JSON.stringify(answer.value));
    assert.ok(bearerRequests(await core.requests()) > 0, "this user's Core is sent the token again");
  });
});
