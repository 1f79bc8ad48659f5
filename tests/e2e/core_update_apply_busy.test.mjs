// Core update apply against the one busy flag: refused while an install holds it, and holding it
// against a second apply.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { endpoint, stageRelease } from "./lib/coreUpdate.mjs";
import { newCoreWorld } from "./lib/coreWorld.mjs";

let world;
before(async () => {
  world = await newCoreWorld("apply-busy");
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

test("while an install holds the flag, each operation is refused in its own words", async () => {
  await world.release.faults({ "/channel/manifest.json": { delayMs: 2000 } });
  const { lines, answers } = await world.parallel([
    ["core_install", {}, 0],
    ["core_install", {}, 300],
    ["core_uninstall", { removeData: false }, 300],
    ["core_update_apply", { endpoint, version: "1.4.0" }, 300],
  ]);
  await world.release.clearFaults();
  assert.equal(answers[0].ok, true, answers[0].error);
  assert.deepEqual(
    answers.slice(1).map(({ error }) => error),
    [
      "A Core install or update is already running.",
      "A Core install or update is running.",
      "An update is already being applied.",
    ],
  );
  assert.equal(lines.filter((line) => "ok" in line).at(-1).index, 0, "the refusals came before the install ended");
});

test("a second apply while one runs is refused, and the first completes", async () => {
  await stageRelease(world, "1.5.0");
  const { answers } = await world.parallel([
    ["core_update_apply", { endpoint, version: "1.5.0" }, 0],
    ["core_update_apply", { endpoint, version: "1.5.0" }, 300],
  ]);
  const outcomes = answers.map(({ ok, value, error }) => (ok ? value.status : error)).sort();
  assert.deepEqual(outcomes, ["An update is already being applied.", "updated"]);
});
