// Two applies at once, the download held: the second is turned away while the first goes on to
// the end.
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { e2eTest, startDisplay, waitFor } from "./lib/harness.mjs";
import {
  commandLine,
  downloads,
  drivenCopy,
  firstAnswers,
  nextProgram,
  nextRelease,
  runningCopy,
  sha256,
  startApplies,
} from "./lib/selfUpdate.mjs";
import { startUpdateFeed } from "./lib/updateFeed.mjs";

let screen;
let feed;
before(async () => {
  screen = await startDisplay();
  feed = await startUpdateFeed();
});
after(() => {
  feed.stop();
  screen.stop();
});

e2eTest("of two applies at once, one is busy and the other updates", async (state) => {
  await feed.reset({ exe: nextRelease, exeFaults: { stallAfter: 0 } });
  const { copy, driver, recorder, pid } = await drivenCopy(state, screen.display, feed, "self-update-busy");

  await startApplies(driver, 2);
  assert.deepEqual(await firstAnswers(driver), [{ error: "A Companion update is already in progress." }]);
  await waitFor(async () => (await downloads(feed)).length === 1, "the held download");
  assert.equal(await feed.resume(), 1);

  assert.deepEqual(await recorder.waitForEnd(), { code: 0 });
  const next = await runningCopy(copy.executable);
  assert.deepEqual(await commandLine(next), [copy.executable, "--after-update", String(pid)]);
  assert.equal(await sha256(copy.executable), await sha256(nextProgram));
  assert.equal((await downloads(feed)).length, 1);
});
