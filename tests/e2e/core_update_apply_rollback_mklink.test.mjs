// Rollbacks after a new release that exits at start, with the junction command failing.
import assert from "node:assert/strict";
import { rm } from "node:fs/promises";
import { afterEach, test } from "node:test";

import { apply, worldWithFailingRelease } from "./lib/coreUpdate.mjs";

let world;
afterEach(async () => {
  await world.end();
  await rm(world.root, { recursive: true, force: true });
});

for (const { name, world: worldName, fails, error } of [
  {
    name: "mklink failing in the rollback leaves it to a new install",
    world: "rollback-mklink",
    fails: "(( count > 1 ))",
    error: "Core v1.5.0 did not start and rollback failed: mklink /J failed: Access is denied. Re-run `palvane install`.",
  },
  // The switch removed the junction and could not make it; putting it back fails the same way.
  {
    name: "mklink failing in the switch and again in its undoing says both",
    world: "switch-and-restore",
    fails: "true",
    error:
      "mklink /J failed: Access is denied. Restoring the previous release failed too: mklink /J failed: Access is denied. Re-run `palvane install`.",
  },
]) {
  test(name, async () => {
    world = await worldWithFailingRelease(worldName);
    await world.wrapTool("cmd.exe", { fails });
    const { answer } = await apply(world);
    await world.unwrapTool("cmd.exe");
    assert.deepEqual(answer, { ok: false, error });
  });
}
