// Core install with a Node.js runtime of its own, downloaded because none on the PC may be used.
import assert from "node:assert/strict";
import { rm } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { newCoreWorld, nodeWrapperText } from "./lib/coreWorld.mjs";

let world;
let runtimeFolder;
before(async () => {
  world = await newCoreWorld("node", { env: { PALVANE_COMPANION_NODE: "download" } });
  runtimeFolder = path.join(world.home, "runtime", "node-v22.12.0-win-x64");
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

const publishNode = (abi) =>
  world.release.publishNode({
    version: "v22.12.0",
    nodeExe: nodeWrapperText(path.join(runtimeFolder, "node.exe"), abi),
  });

test("downloads Node.js after looking for it, and runs Core with it", async () => {
  await publishNode("127");
  const { events, answer } = await world.invoke("core_install");
  assert.deepEqual(events, [
    "Reading the Palvane release channel…",
    "Looking for Node.js…",
    "Downloading Node.js v22.12.0…",
    "Unpacking Node.js…",
    "Downloading Palvane Core v1.4.0…",
    "Unpacking Palvane Core…",
    "Registering the Palvane service…",
    "Waiting for Palvane Core to start…",
  ]);
  assert.equal(answer.ok, true, answer.error);
  assert.match(answer.value, /^Palvane Core v1\.4\.0 is running\. /);
  assert.ok(answer.value.endsWith(`Node.js: ${path.join(runtimeFolder, "node.exe")}.`), answer.value);
  await world.removeTask();
});

test("a downloaded runtime whose ABI has no Core build ends the install", async () => {
  await rm(runtimeFolder, { recursive: true });
  await publishNode("131");
  const { events, answer } = await world.invoke("core_install");
  assert.deepEqual(answer, { ok: false, error: "No Core build for Node ABI 131." });
  assert.ok(events.includes("Unpacking Node.js…"), events.join(" | "));
  assert.equal(world.taskExists(), false);
});
