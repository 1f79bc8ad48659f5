// Core update status and check beside Core install on one PC: they take no flag, so they answer
// while an install holds it, and they follow the install to "up-to-date", "available" and "ready".
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { endpoint } from "./lib/coreUpdate.mjs";
import { newCoreWorld } from "./lib/coreWorld.mjs";

let world;
before(async () => {
  world = await newCoreWorld("status");
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

test("a status call answers while an install holds the flag", async () => {
  await world.release.faults({ "/channel/manifest.json": { delayMs: 2000 } });
  const { lines, answers } = await world.parallel([
    ["core_install", {}, 0],
    ["core_update_status", { endpoint }, 300],
  ]);
  await world.release.clearFaults();
  assert.equal(answers[0].ok, true, answers[0].error);
  const { status, installed, latest, location } = answers[1].value;
  assert.deepEqual({ status, installed, latest, location }, {
    status: "not-installed",
    installed: null,
    latest: "1.4.0",
    location: null,
  });
  const order = lines.filter((line) => "ok" in line).map((line) => line.index);
  assert.deepEqual(order, [1, 0], "the status answered before the install ended");
});

test("the installed Core is up to date, then a newer release is available and then ready", async () => {
  const status = async (command = "core_update_status") =>
    (await world.invoke(command, { endpoint })).answer.value;
  assert.deepEqual(
    { ...(await status()), detail: undefined },
    { status: "up-to-date", installed: "1.4.0", latest: "1.4.0", notes: "Release 1.4.0.", detail: undefined, location: world.home },
  );
  await world.release.publish({ version: "1.5.0" });
  assert.equal((await status()).status, "available");
  const checked = await status("core_update_check");
  assert.deepEqual([checked.status, checked.detail], ["ready", "v1.5.0 downloaded and verified."]);
  assert.equal((await status()).status, "ready");
});
