// A rollback after which the previous release does not answer: the sentence names it when it was
// known to run before the update.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { apply, installedWorld, stageRelease } from "./lib/coreUpdate.mjs";

let world;
before(async () => {
  world = await installedWorld("apply-silent");
  await stageRelease(world, "1.5.0", { exitAtStart: true });
});
after(() => world.end());

test("the previous release restored but silent, while it answered before", async () => {
  await world.setBehaviour("1.4.0", { listen: false });
  const { answer } = await apply(world);
  assert.deepEqual(answer, {
    ok: false,
    error: "Core v1.5.0 did not start; the previous runtime (v1.4.0) was restored but is not answering yet.",
  });
});
