// Settings' Core updates driving the real Core commands on a Windows-like PC of the file's own:
// the footer badge of a newer release leads to the Core card, which downloads it, shows its notes
// as text and installs it; a faulted check turns the card to Unknown with the native text.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before } from "node:test";

import { saveConnections } from "./lib/addons.mjs";
import { coreAddress, healthVersion, newCoreWorld } from "./lib/coreWorld.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { clickCard, line, managing, openSettings, waitCard } from "./lib/settings.mjs";

const onThisPc = { id: "local", name: "On this PC", endpoint: coreAddress, kind: "memory" };
const notes = 'Faster <b>recall</b> & <img src="x" onerror="document.title=1">tidier logs';

let screen;
let world;
before(async () => {
  screen = await startDisplay();
  world = await newCoreWorld("settings-update");
  await world.release.publish({ version: "1.4.0" });
  const { answer } = await world.invoke("core_install");
  assert.equal(answer.ok, true, answer.error);
  await world.release.publish({ version: "1.5.0", notes });
});
after(async () => {
  await world?.end();
  screen?.stop();
});

async function startConnected(state, name) {
  const { driver } = await startPanel(state, screen.display, name, { env: world.programEnv });
  await saveConnections(driver, [onThisPc]);
  return driver;
}

// The update badge's name, and whether the Core card lies in the page's view.
const footerAndView = (driver) =>
  driver.executeScript(`const main = document.querySelector('main').getBoundingClientRect();
    const card = document.getElementById('core')?.getBoundingClientRect();
    return {
      badge: document.querySelector('.update-badge')?.getAttribute('aria-label') ?? null,
      page: document.querySelector('main h1')?.textContent,
      cardInView: !!card && card.top >= main.top - 1 && card.top < main.bottom,
    };`);

const markupInCard = (driver) => driver.executeScript("return document.querySelectorAll('#core b, #core img').length;");

e2eTest(
  "the footer badge opens the Core card, which downloads the new release, shows its notes as text and installs it",
  async (state) => {
    const driver = await startConnected(state, "settings-update");
    const badge = await waitFor(async () => {
      const now = await footerAndView(driver);
      return now.badge && now;
    }, "the update badge");
    assert.equal(badge.badge, "Palvane Core v1.5.0 is available");
    await driver.executeScript("document.querySelector('.update-badge').click();");
    const opened = await waitFor(async () => {
      const now = await footerAndView(driver);
      return now.page === "Settings" && now;
    }, "the Settings page");
    assert.ok(opened.cardInView, "the Core card in view");

    const available = await waitCard(driver, "the available release", (card) => managing(card) && line(card, "Installed version") === "1.4.0");
    assert.equal(line(available, "Updates"), "Available · v1.5.0 published");
    assert.deepEqual(available.buttons.slice(0, 1), [["Download v1.5.0", false]]);

    await clickCard(driver, "Download v1.5.0");
    const ready = await waitCard(driver, "the downloaded release", (card) => line(card, "Updates") === "Ready to install · v1.5.0 published");
    assert.deepEqual(ready.buttons.slice(0, 2), [
      ["Click to update · v1.5.0", false],
      ["Check for updates", false],
    ]);
    assert.deepEqual(ready.help.slice(0, 2), ["v1.5.0 downloaded and verified.", notes]);
    assert.equal(await markupInCard(driver), 0, "the notes' markup stays text");

    await clickCard(driver, "Click to update · v1.5.0");
    const updated = await waitCard(
      driver,
      "the new version running",
      (card) => line(card, "Updates")?.startsWith("Updated") && line(card, "Installed version") === "1.5.0",
      { timeout: 90000 },
    );
    assert.equal(line(updated, "Updates"), "Updated · v1.5.0 published");
    assert.equal(updated.help[0], `Core v1.5.0 is running from ${path.join(world.home, "lib", "1.5.0")}.`);
    assert.equal(line(updated, "Service"), "Ready");
    assert.equal(await healthVersion(), "1.5.0");
    assert.equal((await footerAndView(driver)).badge, null, "no badge once updated");
  },
  { timeout: 180000 },
);

e2eTest("a check whose release channel fails shows Unknown with the native text", async (state) => {
  const driver = await startConnected(state, "settings-update-fault");
  await openSettings(driver);
  await waitCard(driver, "the current Core", (card) => line(card, "Updates") === "Up to date");
  await world.release.faults({ "/channel/manifest.json": { status: 500 } });
  state.defer(() => world.release.clearFaults());

  await clickCard(driver, "Check for updates");
  const failed = await waitCard(driver, "the failed check", (card) => line(card, "Updates") === "Unknown");
  const { answer } = await world.invoke("core_update_check", { endpoint: coreAddress });
  assert.equal(answer.value.status, "unknown");
  assert.equal(failed.help[0], answer.value.detail);
  assert.deepEqual(failed.buttons.slice(0, 1), [["Check for updates", false]]);
});
