// Two Core installs at once in one process: the second is refused while the first holds the flag.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { newCoreWorld } from "./lib/coreWorld.mjs";

let world;
before(async () => {
  world = await newCoreWorld("busy");
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

test("a second install is refused at once, and the flag is free once the first ends", async () => {
  await world.release.faults({ "/channel/manifest.json": { delayMs: 2000 } });
  const { lines, answers } = await world.parallel(
    [
      ["core_install", {}, 0],
      ["core_install", {}, 300],
    ],
    { then: [["core_install"]] },
  );
  assert.equal(answers[0].ok, true, answers[0].error);
  assert.deepEqual(answers[1], { index: 1, ok: false, error: "A Core install or update is already running." });
  assert.deepEqual(answers[2], {
    index: 2,
    ok: false,
    error: "Palvane Core is already installed on this PC. Use Check for updates, or uninstall it first.",
  });
  const answerLines = lines.filter((line) => "ok" in line).map((line) => line.index);
  assert.deepEqual(answerLines, [1, 0, 2], "the refusal comes before the first install ends");
});
