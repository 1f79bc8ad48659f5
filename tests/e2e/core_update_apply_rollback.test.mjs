// Rollbacks that cannot put everything back, each after a new release that exits at start.
import assert from "node:assert/strict";
import { rm, unlink } from "node:fs/promises";
import { afterEach, test } from "node:test";

import { apply, installedWorld, snapshot, stageRelease } from "./lib/coreUpdate.mjs";
import { healthVersion } from "./lib/coreWorld.mjs";
import { makeImmutable } from "./lib/immutable.mjs";

let world;
afterEach(async () => {
  await world.end();
  await rm(world.root, { recursive: true, force: true });
});

async function worldWithFailingRelease(name, options) {
  world = await installedWorld(name, options);
  await stageRelease(world, "1.5.0", { exitAtStart: true });
}

test("mklink failing in the rollback leaves it to a new install", async () => {
  await worldWithFailingRelease("rollback-mklink");
  await world.wrapTool("cmd.exe", { fails: "(( count > 1 ))" });
  const { answer } = await apply(world);
  await world.unwrapTool("cmd.exe");
  assert.deepEqual(answer, {
    ok: false,
    error:
      "Core v1.5.0 did not start and rollback failed: mklink /J failed: Access is denied. Re-run `palvane install`.",
  });
});

test("with no junction before the update the rollback removes it", async () => {
  await worldWithFailingRelease("rollback-no-junction");
  await unlink(world.junction);
  const unchanged = await snapshot(world);
  assert.equal(unchanged.junction, "ENOENT");
  const { answer } = await apply(world);
  assert.deepEqual(answer, { ok: false, error: "Core v1.5.0 did not start; rolled back to v1.4.0." });
  assert.deepEqual(await snapshot(world), unchanged);
  assert.equal(await healthVersion(), "1.4.0");
});

// The switch removed the junction and could not make it; putting it back fails the same way.
test("mklink failing in the switch and again in its undoing says both", async () => {
  await worldWithFailingRelease("switch-and-restore");
  await world.wrapTool("cmd.exe", { fails: "true" });
  const { answer } = await apply(world);
  await world.unwrapTool("cmd.exe");
  assert.deepEqual(answer, {
    ok: false,
    error:
      "mklink /J failed: Access is denied. Restoring the previous release failed too: mklink /J failed: Access is denied. Re-run `palvane install`.",
  });
});

// With its API line at lib/current already, the switch leaves the script alone, and the rollback's
// write of it is the only one.
test("a script that cannot be written back fails the rollback, with the junction put back", async (t) => {
  await worldWithFailingRelease("rollback-script", { release: { fakeCore: { api: "current" } } });
  const unchanged = await snapshot(world);
  const writable = await makeImmutable(world.script);
  if (!writable) {
    t.skip("chattr +i needs root and a file system that supports it");
    return;
  }
  try {
    const { answer } = await apply(world);
    assert.deepEqual(answer, {
      ok: false,
      error:
        "Core v1.5.0 did not start and rollback failed: Operation not permitted (os error 1). Re-run `palvane install`.",
    });
  } finally {
    await writable();
  }
  assert.deepEqual(await snapshot(world), unchanged);
});
