// What the Core update tests share: a world with 1.4.0 installed by core_install and a newer
// release published and staged by core_update_check, and the state a refused or rolled-back
// update must leave.
import assert from "node:assert/strict";
import { readFile, readlink } from "node:fs/promises";
import path from "node:path";

import { coreAddress, healthVersion, newCoreWorld } from "./coreWorld.mjs";
import { waitFor } from "./harness.mjs";

export const endpoint = coreAddress;

export async function installedWorld(name, { release = {}, options } = {}) {
  const world = await newCoreWorld(name, options);
  await world.release.publish({ version: "1.4.0", ...release });
  const { answer } = await world.invoke("core_install");
  assert.equal(answer.ok, true, answer.error);
  world.script = path.join(world.home, "service", "palvane-service.mjs");
  world.junction = path.join(world.home, "lib", "current");
  return world;
}

// Publishes the version (knobs for its fake Core) and has core_update_check stage it.
export async function stageRelease(world, version, fakeCore = {}) {
  await world.release.publish({ version, fakeCore });
  const { answer } = await world.invoke("core_update_check", { endpoint });
  assert.equal(answer.ok, true, answer.error);
  assert.equal(answer.value.status, "ready", answer.value.detail);
}

// A world whose staged 1.5.0 exits at start, so that the update's apply must roll back.
export async function worldWithFailingRelease(name, options) {
  const world = await installedWorld(name, options);
  await stageRelease(world, "1.5.0", { exitAtStart: true });
  return world;
}

export const apply = (world, version = "1.5.0", options) =>
  world.invoke("core_update_apply", { endpoint, version }, options);

// What stands before an update, to hold the state after a refusal or a rollback against; a Core
// restarted a moment ago is given the time to come up.
export async function snapshot(world) {
  await waitFor(() => world.coreAnswers(), "Core answering");
  return {
    health: await healthVersion(),
    junction: await readlink(world.junction).catch((error) => error.code),
    script: await readFile(world.script, "utf8"),
  };
}
