// A rollback after which nothing answers, when Core had already stopped before the update: no
// version to name.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { apply, installedWorld, stageRelease } from "./lib/coreUpdate.mjs";
import { waitFor } from "./lib/harness.mjs";

let world;
before(async () => {
  world = await installedWorld("apply-stopped");
  await stageRelease(world, "1.5.0", { exitAtStart: true });
});
after(() => world.end());

test("the previous release restored but silent, with no version known before", async () => {
  await world.setBehaviour("1.4.0", { listen: false });
  await world.schtasks("/End", "/TN", "Palvane");
  await waitFor(async () => !(await world.coreAnswers()), "Core stopped");
  const { answer } = await apply(world);
  assert.deepEqual(answer, {
    ok: false,
    error: "Core v1.5.0 did not start; the previous runtime was restored but is not answering yet.",
  });
});
