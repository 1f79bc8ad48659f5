// A new release that comes up reporting another version: the apply waits its full minute, then
// rolls back to the release that ran before.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { apply, installedWorld, snapshot, stageRelease } from "./lib/coreUpdate.mjs";

let world;
before(async () => {
  world = await installedWorld("apply-wait");
  await stageRelease(world, "1.5.0", { version: "1.5.1" });
});
after(() => world.end());

test("1.5.0 reporting 1.5.1 for the whole minute is rolled back", async () => {
  const unchanged = await snapshot(world);
  const started = Date.now();
  const { answer } = await apply(world);
  assert.deepEqual(answer, { ok: false, error: "Core v1.5.0 did not start; rolled back to v1.4.0." });
  assert.ok(Date.now() - started >= 60000, "it waited the whole minute");
  assert.deepEqual(await snapshot(world), unchanged);
});
