// Each of the home, cabinets, cabinet and connection form pages audited with axe-core in the real
// web view, light and dark, and walked by Tab; a screenshot of each goes to the output folder.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { Key } from "selenium-webdriver";

import { accessibilityFinding, assertAccessible } from "./lib/audit.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { choose, click, goHome, keepScreenshot, openCabinet, openCabinets, reloadAfter, shown } from "./lib/pages.mjs";

let screen;
let local;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore();
  // Search by meaning on the CPU, so that home shows its notice.
  const { addons } = await local.state();
  await local.configure({
    addons: addons.map((addon) =>
      addon.id === "embeddings" ? { ...addon, state: "on", enabled: true, info: { ...addon.info, device: "cpu", provider: "local" } } : addon,
    ),
  });
});
after(() => {
  local?.stop();
  screen?.stop();
});

const cloudEntry = { id: "c2", name: "Gateway", endpoint: "http://127.0.0.3:7437/api", kind: "cloud", authenticated: true, authMode: "bearer" };

async function check(driver, t, theme, page, findings) {
  await keepScreenshot(driver, `${page}-${theme}`);
  findings.push(await accessibilityFinding(driver, t, `${page} (${theme})`));
}

async function walkPages(t, state, theme, env) {
  const { driver } = await startPanel(state, screen.display, `a11y-${theme}`, { env });
  const findings = [];
  await waitFor(async () => (await shown(driver)).saved === "[]", "the page to start");
  await check(driver, t, theme, "home-first-run", findings);

  await click(driver, "Use Palvane on this PCConnect to an existing local Core installation");
  // The list is written after the page is drawn: add to it only once it holds this PC.
  await waitFor(async () => JSON.parse((await shown(driver)).saved).length === 1, "this PC in the saved list");
  await reloadAfter(driver, "localStorage.setItem('palvane.connections.v2', JSON.stringify([...JSON.parse(localStorage.getItem('palvane.connections.v2')), arguments[0]]));", cloudEntry);
  await waitFor(async () => (await shown(driver).catch(() => undefined))?.summary?.length === 4, "the home summary");
  await waitFor(() => driver.executeScript("return document.querySelector('.cpu-notice') !== null;"), "the CPU notice");
  await check(driver, t, theme, "home", findings);

  await openCabinets(driver);
  await waitFor(() => driver.executeScript("return document.querySelector('.status-pip.offline') !== null && document.querySelector('.box-group .cabinet-row') !== null;"), "the lights and Tabulets");
  await check(driver, t, theme, "cabinets", findings);

  await openCabinet(driver, "On this PC");
  // The disclosure opens from the keyboard, by Enter and by Space.
  const summary = await driver.findElement({ css: "details.disconnect summary" });
  const opened = () => driver.executeScript("return document.querySelector('details.disconnect').open;");
  await summary.sendKeys(Key.ENTER);
  assert.equal(await opened(), true);
  await summary.sendKeys(Key.SPACE);
  assert.equal(await opened(), false);
  await check(driver, t, theme, "cabinet", findings);
  await openCabinet(driver, "Gateway");
  await check(driver, t, theme, "cabinet-cloud", findings);

  await click(driver, "Edit connection");
  await check(driver, t, theme, "form-editing", findings);
  await goHome(driver);
  await openCabinets(driver);
  await click(driver, "Connect another cabinet");
  await check(driver, t, theme, "form-new", findings);
  await choose(driver, "Authentication", "Username and password");
  await check(driver, t, theme, "form-basic", findings);
  await choose(driver, "Authentication", "Temporary six-digit code");
  await check(driver, t, theme, "form-pairing", findings);

  assertAccessible(findings);
}

e2eTest("the pages in the light theme", (state, t) => walkPages(t, state, "light", {}), { timeout: 240000 });
e2eTest("the pages in the dark theme", (state, t) => walkPages(t, state, "dark", { GTK_THEME: "Adwaita:dark" }), { timeout: 240000 });
