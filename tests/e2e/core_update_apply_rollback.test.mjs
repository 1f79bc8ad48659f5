// Rollbacks after a new release that exits at start: one that removes the junction it did not
// find, one that cannot write the service script back.
import assert from "node:assert/strict";
import { rm, unlink } from "node:fs/promises";
import { afterEach, test } from "node:test";

import { apply, snapshot, worldWithFailingRelease } from "./lib/coreUpdate.mjs";
import { healthVersion } from "./lib/coreWorld.mjs";
import { makeImmutable } from "./lib/immutable.mjs";

let world;
afterEach(async () => {
  await world.end();
  await rm(world.root, { recursive: true, force: true });
});

test("with no junction before the update the rollback removes it", async () => {
  world = await worldWithFailingRelease("rollback-no-junction");
  await unlink(world.junction);
  const unchanged = await snapshot(world);
  assert.equal(unchanged.junction, "ENOENT");
  const { answer } = await apply(world);
  assert.deepEqual(answer, { ok: false, error: "Core v1.5.0 did not start; rolled back to v1.4.0." });
  assert.deepEqual(await snapshot(world), unchanged);
  assert.equal(await healthVersion(), "1.4.0");
});

// With its API line at lib/current already, the switch leaves the script alone, and the rollback's
// write of it is the only one.
test("a script that cannot be written back fails the rollback, with the junction put back", async (t) => {
  world = await worldWithFailingRelease("rollback-script", { release: { fakeCore: { api: "current" } } });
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
