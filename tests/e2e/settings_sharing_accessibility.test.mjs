// Settings audited with axe-core in the real web view, light and dark, and walked by Tab in each
// sharing case (no connection here, not shared, a pairing code, shared) and each Companion state
// (unknown, up to date, an update offered); screenshots of the pairing view, the shared view and
// the Companion section go to the output folder.
import { after, before } from "node:test";

import { saveConnections } from "./lib/addons.mjs";
import { accessibilityFinding, assertAccessible } from "./lib/audit.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, startPanel } from "./lib/harness.mjs";
import { click, goHome, keepScreenshot } from "./lib/pages.mjs";
import { companionShown, onThisPc, openSettings, sharingShown, waitShown } from "./lib/settingsSharing.mjs";
import { startUpdateFeed } from "./lib/updateFeed.mjs";

let screen;
let local;
let feed;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore();
  feed = await startUpdateFeed();
});
after(() => {
  feed?.stop();
  local?.stop();
  screen?.stop();
});

const texts = (view) => view.buttons.map((button) => button.at(-2));
const sharingIs = (driver, what, check) => waitShown(sharingShown, driver, what, check, { timeout: 20000 });
const companionIs = (driver, what, text) => waitShown(companionShown, driver, what, (now) => now.buttons.some((button) => button[1] === text && !button[2]));

// The section that holds the element found, at the top of the page's view, without the focus the
// Tab walk left, once the scrolled page has been drawn.
async function shoot(driver, selector, name) {
  await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     document.activeElement?.blur?.();
     document.querySelector(arguments[0]).closest('section').scrollIntoView({ block: 'start' });
     requestAnimationFrame(() => requestAnimationFrame(() => done()));`,
    selector,
  );
  await keepScreenshot(driver, name);
}

async function walkCases(t, state, theme, env) {
  await local.reset();
  await feed.reset({ feedFaults: { status: 500 } });
  const { driver } = await startPanel(state, screen.display, `settings-sharing-a11y-${theme}`, { env: { ...feed.env, ...env } });
  const findings = [];
  const audit = async (where) => findings.push(await accessibilityFinding(driver, t, `${where} (${theme})`));

  await openSettings(driver);
  await sharingIs(driver, "the offer to connect", (now) => texts(now).includes("Use existing Palvane on this PC"));
  await companionIs(driver, "the unknown state", "Check for Companion updates");
  await audit("no connection here, Companion unknown");

  await feed.reset({ feed: { version: "0.2.1" } });
  await saveConnections(driver, [onThisPc]);
  await openSettings(driver);
  await sharingIs(driver, "the offer to share", (now) => texts(now).includes("Share this cabinet"));
  await companionIs(driver, "up to date", "Companion v0.2.1 · up to date");
  await audit("not shared, Companion up to date");

  await feed.reset({ feed: { notes: "Faster start, and <b>markup</b> shown as text." } });
  await goHome(driver);
  await openSettings(driver);
  await companionIs(driver, "the offer", "Click here to update Companion · v0.2.2");
  await click(driver, "Share this cabinet");
  await sharingIs(driver, "the pairing view", (now) => now.code !== null);
  await audit("a pairing code, Companion update offered");
  await shoot(driver, "main .share-code", `settings-sharing-pairing-${theme}`);
  await shoot(driver, "#companion", `settings-companion-${theme}`);

  const { sharing } = await local.state();
  await local.configure({ sharing: { ...sharing, code: null, expiresAt: null, pairedClients: 1 } });
  await sharingIs(driver, "the shared view", (now) => now.lines.length > 0);
  await audit("shared");
  await shoot(driver, "main .share-address", `settings-sharing-shared-${theme}`);

  assertAccessible(findings);
}

e2eTest("sharing and the Companion's update in the light theme", (state, t) => walkCases(t, state, "light", {}), { timeout: 240000 });
e2eTest("sharing and the Companion's update in the dark theme", (state, t) => walkCases(t, state, "dark", { GTK_THEME: "Adwaita:dark" }), { timeout: 240000 });
