// Settings' Companion section against the update feed: up to date, an offer whose notes hold
// markup, a feed that cannot be reached, a download that fails verification and then a good one,
// after which the program ends and the 0.2.2 build swapped in starts and shows its panel.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { e2eTest, freePort, startDisplay, startPanel, visiblePanelWindows, waitFor } from "./lib/harness.mjs";
import { click, goHome } from "./lib/pages.mjs";
import { commandLine, downloads, drivenCopy, fileState, nextProgram, nextRelease, runningCopy, sha256 } from "./lib/selfUpdate.mjs";
import { companionShown, openSettings, waitShown } from "./lib/settingsSharing.mjs";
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
  feed?.stop();
  trayer?.stop();
  screen?.stop();
});

const waitCompanion = (driver, what, check, options) => waitShown(companionShown, driver, what, check, options);
const idle = (now) => now.buttons.every(([, , disabled]) => !disabled);
const markup = '<b>Faster</b> start <img src="x" onerror="window.__injected = true">';

e2eTest("says up to date, then offers the next release with its notes as text", async (state) => {
  await feed.reset({ exe: nextRelease, feed: { version: "0.2.1" } });
  const { driver } = await startPanel(state, screen.display, "settings-companion", { env: feed.env });
  await openSettings(driver);
  const upToDate = await waitCompanion(driver, "the check's answer", (now) => idle(now) && now.buttons[0][1].startsWith("Companion v"));
  assert.deepEqual(upToDate, { buttons: [["text-button", "Companion v0.2.1 · up to date", false]], help: [], alerts: [] });

  // Each visit to Settings checks again.
  await feed.reset({ exe: nextRelease, feed: { notes: markup } });
  await goHome(driver);
  await openSettings(driver);
  const offered = await waitCompanion(driver, "the offer", (now) => idle(now) && now.buttons[0][0] === "primary-button");
  assert.deepEqual(offered, {
    buttons: [["primary-button", "Click here to update Companion · v0.2.2", false]],
    help: [[markup, 0]],
    alerts: [],
  });
  assert.equal(await driver.executeScript("return window.__injected === undefined && !document.querySelector('#companion img');"), true);
  assert.deepEqual(await downloads(feed), []);
});

e2eTest("a feed that cannot be reached leaves the check button and says why", async (state) => {
  const closed = `http://127.0.0.1:${await freePort()}/latest.json`;
  const { driver } = await startPanel(state, screen.display, "settings-companion-unreachable", {
    env: { ...feed.env, PALVANE_COMPANION_FEED: closed },
  });
  await openSettings(driver);
  const unknown = await waitCompanion(driver, "the check's answer", (now) => idle(now) && now.help.length > 0);
  assert.deepEqual(unknown, {
    buttons: [["text-button", "Check for Companion updates", false]],
    help: [["Could not reach the Companion update feed.", 0]],
    alerts: [],
  });
});

e2eTest("a download that fails verification offers the update again; a good one restarts into 0.2.2", async (state) => {
  await feed.reset({ exe: nextRelease, feed: { sha256: "0".repeat(64) } });
  const { copy, recorder, driver, pid: oldPid } = await drivenCopy(state, screen.display, feed, "settings-companion-apply");
  const before = await fileState(copy);
  await openSettings(driver);
  await waitCompanion(driver, "the offer", (now) => idle(now) && now.buttons[0][0] === "primary-button");
  await click(driver, "Click here to update Companion · v0.2.2");
  const refused = await waitCompanion(driver, "the refusal", (now) => now.alerts.length > 0);
  assert.deepEqual(refused, {
    buttons: [["primary-button", "Click here to update Companion · v0.2.2", false]],
    help: [],
    alerts: ["The Companion download failed SHA-256 verification and was discarded."],
  });
  assert.deepEqual(await fileState(copy), before);

  // The good download is held back until the page has said what is going on.
  await feed.reset({ exe: nextRelease, exeFaults: { stallAfter: 65536 } });
  await click(driver, "Click here to update Companion · v0.2.2");
  const updating = await waitCompanion(driver, "the update under way", (now) => now.buttons[0][1] !== "Click here to update Companion · v0.2.2");
  assert.deepEqual(updating, { buttons: [["primary-button", "Updating · Companion will restart…", true]], help: [], alerts: [] });
  await waitFor(async () => (await downloads(feed)).length === 1, "the download");
  assert.equal(await feed.resume(), 1);

  assert.deepEqual(await recorder.waitForEnd(), { code: 0 });
  const newPid = await runningCopy(copy.executable);
  assert.notEqual(newPid, oldPid);
  assert.deepEqual(await commandLine(newPid), [copy.executable, "--after-update", String(oldPid)]);
  assert.equal(await sha256(copy.executable), await sha256(nextProgram));
  await waitFor(
    async () => {
      for (const id of await visiblePanelWindows(screen.display)) {
        const [owner] = await xdotool(screen.display, "getwindowpid", id);
        if (Number(owner) === newPid) {
          return true;
        }
      }
      return false;
    },
    "the panel of 0.2.2",
  );
});
