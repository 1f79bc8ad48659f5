// A self-update that fails, one fault after another in one run of the program: each gives its
// sentence, and the program runs on from its executable as it was, with no old file beside it.
import assert from "node:assert/strict";
import { readFile, stat } from "node:fs/promises";
import { after, before } from "node:test";
import { e2eTest, startDisplay, waitFor } from "./lib/harness.mjs";
import {
  availableCheck,
  downloads,
  drivenCopy,
  fileState,
  firstAnswers,
  invokeJson,
  nextProgram,
  nextRelease,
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

const verification = "The Companion download failed SHA-256 verification and was discarded.";
const invalidFeed = "The Companion update feed is not valid.";
const garbage = "MZ not a program for this system\n";

// Each on the next release as the feed's executable, with these parts of the feed's state.
const faults = (size) => [
  { name: "a size one byte over", state: { feed: { size: size + 1 } }, text: verification },
  { name: "a size one byte short", state: { feed: { size: size - 1 } }, text: verification },
  { name: "a wrong hash", state: { feed: { sha256: "0".repeat(64) } }, text: verification },
  {
    name: "a stall, then a cut",
    state: { exeFaults: { stallAfter: 65536 } },
    meanwhile: async () => {
      await waitFor(async () => (await downloads(feed)).length === 1, "the download");
      assert.equal(await feed.cut(), 1);
    },
    text: "The Companion download was interrupted.",
  },
  { name: "a feed over the cap", state: { feedFaults: { padTo: 1024 * 1024 + 1 } }, text: invalidFeed },
  { name: "a duplicate member", state: { feedFaults: { duplicate: "sha256" } }, text: invalidFeed },
  { name: "a 404", state: { exeFaults: { status: 404 } }, text: "The Companion download returned HTTP 404." },
  { name: "garbage for a feed", state: { feedFaults: { body: "<html>garbage</html>" } }, text: invalidFeed },
  // Verified, placed and not startable: the swap is undone, and the verified file stays at N.
  {
    name: "garbage for an executable",
    state: { exe: { name: nextRelease.name, text: garbage } },
    text: "The new Companion did not start (Exec format error (os error 8)); kept the current one.",
    leftAtNew: garbage,
  },
];

e2eTest("every fault of the apply gives its sentence and leaves the executable as it was", async (state, t) => {
  await feed.reset({ exe: nextRelease });
  const { copy, driver, recorder } = await drivenCopy(state, screen.display, feed, "self-update-faults");
  const before = await fileState(copy);

  for (const fault of faults((await stat(nextProgram)).size)) {
    t.diagnostic(fault.name);
    await feed.reset({ exe: nextRelease, ...fault.state });
    await startApplies(driver, 1);
    await fault.meanwhile?.();
    assert.deepEqual(await firstAnswers(driver), [{ error: fault.text }], fault.name);

    await feed.reset({ exe: nextRelease });
    assert.deepEqual(await invokeJson(driver, "companion_update_check"), availableCheck, fault.name);
    assert.deepEqual(await fileState(copy), { ...before, newFile: fault.leftAtNew !== undefined }, fault.name);
    if (fault.leftAtNew !== undefined) {
      assert.equal(await readFile(copy.new, "utf8"), fault.leftAtNew);
    }
    assert.equal(await recorder.ended(), null, fault.name);
  }
}, { timeout: 180000 });
