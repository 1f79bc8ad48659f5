// A hostile cabinet, on this PC and on 127.0.0.2: markup, script addresses, 100,000-character
// texts, wrong types and deep JSON in every member the home, cabinets and cabinet pages read, and
// markup typed as a name. All of it shows as text; nothing runs, nothing widens the panel.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { hostileAddons, hostileHealth, hostileTabulets, hostileTraces, markup, watchPolicy } from "./lib/hostile.mjs";
import { click, goHome, keepScreenshot, openCabinet, openCabinets, shown, typeInto } from "./lib/pages.mjs";

const faults = (seed) => ({
  health: { json: hostileHealth(seed) },
  tabulet: { json: hostileTabulets() },
  addons: { json: hostileAddons() },
});

let screen;
let local;
let remote;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore({ state: { faults: faults(0) } });
  remote = await startFakeCore({ host: "127.0.0.2", state: { faults: faults(2) } });
});
after(() => {
  local?.stop();
  remote?.stop();
  screen?.stop();
});

const clean = { elements: [], ran: [], violations: [], overflow: 0 };

async function assertClean(driver, where) {
  assert.deepEqual(await hostileTraces(driver), clean, where);
}

e2eTest("hostile replies and names show as text", async (state) => {
  const { driver } = await startPanel(state, screen.display, "hostile");
  await waitFor(async () => (await shown(driver)).saved === "[]", "the page to start");
  await watchPolicy(driver);

  // Both cabinets connected through the form, the local one under a name that is markup.
  for (const [name, address] of [[markup[0], local.origin], [markup[2], `${remote.origin}/`]]) {
    await goHome(driver);
    const now = await shown(driver);
    if (JSON.parse(now.saved).length === 0) {
      await click(driver, "Connect to another computerUse its temporary six-digit sharing code");
    } else {
      await openCabinets(driver);
      await click(driver, "Connect another cabinet");
    }
    await typeInto(driver, "Name", name);
    await typeInto(driver, "API address", address, { submit: true });
    // The list is written once the page is drawn; the next round reads it.
    await waitFor(async () => {
      const page = await shown(driver);
      return page.page === name && JSON.parse(page.saved).some((record) => record.name === name);
    }, `the page of ${name}`);
  }

  await goHome(driver);
  await waitFor(async () => (await shown(driver)).summary.length === 4, "the home summary");
  const home = await shown(driver);
  assert.equal(home.summary[0][0], markup[2]);
  await assertClean(driver, "home");
  await keepScreenshot(driver, "hostile-home");

  await openCabinets(driver);
  await waitFor(() => driver.executeScript("return document.querySelectorAll('.box-group').length === 2;"), "both Tabulet groups");
  const listed = await driver.executeScript("return [...document.querySelectorAll('.cabinet-row strong')].map((name) => name.textContent);");
  assert.ok(listed.includes(markup[0]) && listed.includes(markup[2]), listed.join(" | "));
  await assertClean(driver, "cabinets");
  await keepScreenshot(driver, "hostile-cabinets");

  for (const name of [markup[0], markup[2]]) {
    await openCabinet(driver, name);
    const page = await shown(driver);
    assert.equal(page.page, name);
    await assertClean(driver, `the page of ${name}`);
    await keepScreenshot(driver, `hostile-cabinet-${name === markup[0] ? "local" : "remote"}`);
  }

  // Back, the footer and the form still work.
  await click(driver, "Cabinets");
  assert.equal((await shown(driver)).page, "Cabinets");
  await driver.executeScript("document.querySelector('.footer-cabinet').click();");
  assert.equal((await shown(driver)).page, markup[2]);
  await click(driver, "Edit connection");
  assert.equal((await shown(driver)).page, "Edit connection");
  await click(driver, "Cancel");
  assert.equal((await shown(driver)).page, markup[2]);
  await assertClean(driver, "after the form");
});
