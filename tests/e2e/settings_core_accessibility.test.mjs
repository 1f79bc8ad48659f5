// Settings' Core card audited with axe-core and walked by Tab, light and dark, in the states that
// need the real Core commands: the install block of a fresh PC, the management view of the Core
// installed through it, and the uninstall block open and ticked; a screenshot of each goes to the
// output folder.
import { after, before } from "node:test";

import { accessibilityFinding, assertAccessible } from "./lib/audit.mjs";
import { newCoreWorld } from "./lib/coreWorld.mjs";
import { e2eTest, startDisplay, startPanel } from "./lib/harness.mjs";
import { keepScreenshot } from "./lib/pages.mjs";
import {
  clickCard,
  installing,
  line,
  managing,
  openSettings,
  openUninstall,
  typeConfirmation,
  waitCard,
} from "./lib/settings.mjs";

let screen;
let world;
before(async () => {
  screen = await startDisplay();
  world = await newCoreWorld("settings-a11y");
  await world.release.publish({ version: "1.4.0" });
});
after(async () => {
  await world?.end();
  screen?.stop();
});

// The shot shows the page from its top, or down to the end of the block `at` names.
async function check(driver, t, theme, page, findings, at = null) {
  await driver.executeScript(
    "const block = arguments[0] && document.querySelector(arguments[0]); if (block) block.scrollIntoView({ block: 'end' }); else document.querySelector('main').scrollTo({ top: 0 });",
    at,
  );
  await keepScreenshot(driver, `${page}-${theme}`);
  findings.push(await accessibilityFinding(driver, t, `${page} (${theme})`));
}

// From a PC without Core through the install to the ticked uninstall block, and back to nothing
// by deleting it all, so that the next run starts fresh too.
async function walkStates(t, state, theme, env) {
  const { driver } = await startPanel(state, screen.display, `settings-core-a11y-${theme}`, {
    env: { ...world.programEnv, ...env },
  });
  const findings = [];
  await openSettings(driver);
  await waitCard(driver, "the install block", (card) => installing(card) && card.help[0].includes("Your cabinet will be"));
  await check(driver, t, theme, "settings-core-install", findings);

  await clickCard(driver, "Install Palvane Core");
  await waitCard(driver, "the management view", (card) => managing(card) && line(card, "Service") === "Ready", { timeout: 150000 });
  await check(driver, t, theme, "settings-core-manage", findings);

  await openUninstall(driver, { tick: true });
  await check(driver, t, theme, "settings-core-uninstall", findings, "#core .core-uninstall");

  await typeConfirmation(driver, "DELETE");
  await clickCard(driver, "Uninstall and delete data");
  await waitCard(driver, "the install block again", (card) => installing(card) && card.notice !== null);
  assertAccessible(findings);
}

e2eTest("the Core card in the light theme", (state, t) => walkStates(t, state, "light", {}), { timeout: 240000 });
e2eTest("the Core card in the dark theme", (state, t) => walkStates(t, state, "dark", { GTK_THEME: "Adwaita:dark" }), {
  timeout: 240000,
});
