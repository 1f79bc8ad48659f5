// What keeps Core install from starting: a Core already installed, or anything on Core's port.
// The proxy variables name a dead proxy throughout: loopback never goes through one.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import http from "node:http";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

import { newCoreWorld } from "./lib/coreWorld.mjs";

const portTaken = "Something is already answering on 127.0.0.1:7437. Stop it before installing Core.";
const fakeCoreServer = fileURLToPath(new URL("../fixtures/core/server.mjs", import.meta.url));

let world;
before(async () => {
  world = await newCoreWorld("blocked", {
    env: { http_proxy: "http://127.0.0.1:9", HTTP_PROXY: "http://127.0.0.1:9" },
  });
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

async function assertRefusedUntouched(expected) {
  await world.release.clearLog();
  const { events, answer } = await world.invoke("core_install");
  assert.deepEqual(answer, { ok: false, error: expected });
  assert.deepEqual(events, [], "the pre-checks send no progress");
  assert.deepEqual(await world.release.log(), [], "nothing was fetched");
}

test("a fresh install succeeds with a dead proxy set, and a second finds Core installed", async () => {
  const { answer } = await world.invoke("core_install");
  assert.equal(answer.ok, true, answer.error);
  await assertRefusedUntouched(
    "Palvane Core is already installed on this PC. Use Check for updates, or uninstall it first.",
  );
  await world.removeTask();
});

test("a server on Core's port that reports a version blocks the install", async () => {
  const core = spawn(process.execPath, [fakeCoreServer, "--port", "7437", "--exit-with-stdin"], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  await new Promise((resolve) => core.stdout.once("data", resolve));
  try {
    await assertRefusedUntouched(portTaken);
  } finally {
    await new Promise((resolve) => {
      core.once("exit", resolve);
      core.stdin.end();
    });
  }
});

test("a server on Core's port that answers 404 to everything blocks the install", async () => {
  const server = http.createServer((request, response) => {
    response.writeHead(404, { "content-type": "text/plain" });
    response.end("no such page");
  });
  await new Promise((resolve) => server.listen(7437, "127.0.0.1", resolve));
  try {
    await assertRefusedUntouched(portTaken);
  } finally {
    await new Promise((resolve) => server.close(resolve));
  }
});
