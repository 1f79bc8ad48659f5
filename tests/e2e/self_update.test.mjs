// A self-update from start to end: the program, installed as a copy and driven, finds the next
// release in the feed, replaces its own executable with it, starts it and ends; the next release
// takes over the tray, the panel and the page's data.
import assert from "node:assert/strict";
import { after, before } from "node:test";
import {
  closePanel,
  e2eTest,
  openPanel,
  programProcesses,
  run,
  startDisplay,
  startDriver,
  visiblePanelWindows,
  waitFor,
} from "./lib/harness.mjs";
import { storeOnDisk } from "./lib/pages.mjs";
import {
  availableCheck,
  commandLine,
  downloads,
  drivenCopy,
  fileState,
  invokeJson,
  nextProgram,
  nextRelease,
  runningCopy,
  sha256,
  startApplies,
} from "./lib/selfUpdate.mjs";
import { startTrayer, xdotool } from "./lib/tray.mjs";
import { startUpdateFeed } from "./lib/updateFeed.mjs";

let screen;
let trayer;
let feed;
before(async () => {
  screen = await startDisplay();
  trayer = await startTrayer(screen.display);
  feed = await startUpdateFeed();
});
after(() => {
  feed.stop();
  trayer.stop();
  screen.stop();
});

const windowsOf = async (pid, ids) => {
  const owned = [];
  for (const id of ids) {
    const [owner] = await xdotool(screen.display, "getwindowpid", id);
    if (Number(owner) === pid) {
      owned.push(id);
    }
  }
  return owned;
};

e2eTest("the program installs the next release over itself, which takes over", async (state, t) => {
  await feed.reset({ exe: nextRelease });
  const { copy, profile, recorder, driver, env, pid: oldPid } = await drivenCopy(state, screen.display, feed, "self-update");
  const before = await fileState(copy);

  // Data of the page that the next release must find.
  const kept = `kept-across-the-update-${process.pid}`;
  await storeOnDisk(driver, profile, "palvane.e2e", kept);

  const check = await invokeJson(driver, "companion_update_check");
  assert.deepEqual(check, availableCheck);

  await startApplies(driver, 1);
  assert.deepEqual(await recorder.waitForEnd(), { code: 0 });
  // The old copy has ended: from here on, within ten seconds, the next release runs in its place.
  const newPid = await runningCopy(copy.executable);
  assert.notEqual(newPid, oldPid);
  assert.deepEqual(await commandLine(newPid), [copy.executable, "--after-update", String(oldPid)]);
  await waitFor(
    async () =>
      (await windowsOf(newPid, await xdotool(screen.display, "search", "--classname", "^palvane$"))).length === 1 &&
      (await windowsOf(newPid, await visiblePanelWindows(screen.display))).length === 1,
    "the next release's tray icon and panel",
    { timeout: 10000 },
  );
  const { inode, ...updated } = await fileState(copy);
  assert.deepEqual(updated, { sha256: await sha256(nextProgram), mode: 0o755, newFile: false, oldFile: false });
  assert.notEqual(updated.sha256, before.sha256);
  assert.notEqual(inode, before.inode);
  assert.equal((await downloads(feed)).length, 1);

  // A further start hands over to the next release.
  const further = await run(copy.executable, [], { env });
  assert.equal(further.code, 0, further.stderr);
  assert.deepEqual(await programProcesses(copy.executable), [newPid]);

  // The next release, ended and started by the driver again, is 0.2.2 and has the page's data.
  process.kill(newPid, "SIGTERM");
  await waitFor(async () => (await programProcesses(copy.executable)).length === 0, "the next release to end");
  const driven = await startDriver(env);
  state.defer(() => driven.stop());
  const again = await openPanel(driven, [], recorder.binary);
  state.driver = again;
  state.defer(() => closePanel(again));
  assert.equal(await again.executeScript("return localStorage.getItem('palvane.e2e');"), kept);
  assert.deepEqual(await invokeJson(again, "companion_update_check"), {
    json: '{"status":"up-to-date","current":"0.2.2","latest":"0.2.2","notes":null,"detail":"v0.2.2 is the latest Companion."}',
  });
  t.diagnostic(`updated ${oldPid} to ${newPid}`);
}, { timeout: 180000 });
