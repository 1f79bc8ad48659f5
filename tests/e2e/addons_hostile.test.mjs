// A hostile cabinet on this PC and on 127.0.0.2 seen through the add-ons page: every member a card
// reads, a refused action's error and the cabinet's name show as text; nothing runs, nothing widens
// the panel; a 2,000-entry list leaves Back and the footer working.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { clickInCard, openAddons, saveConnections, waitAddons } from "./lib/addons.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { hostileTraces, longText, markup, scriptUrl, watchPolicy } from "./lib/hostile.mjs";
import { hostileAddonList, longAddonList } from "./lib/hostileAddons.mjs";
import { click, keepScreenshot, shown } from "./lib/pages.mjs";

const refusal = `${markup[0]}${longText}`;
const hostileState = {
  faults: {
    addons: { json: hostileAddonList() },
    "addon-action": { status: 500, json: { error: refusal } },
  },
};

let screen;
let local;
let remote;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore({ state: hostileState });
  remote = await startFakeCore({ host: "127.0.0.2", state: hostileState });
});
after(() => {
  local?.stop();
  remote?.stop();
  screen?.stop();
});

const clean = { elements: [], ran: [], violations: [], overflow: 0 };
const assertClean = async (driver, where) => assert.deepEqual(await hostileTraces(driver), clean, where);
const cardCount = (driver, count) => () => driver.executeScript("return document.querySelectorAll('main section.addon').length === arguments[0];", count);
const connection = (id, name, endpoint) => ({ id, name, endpoint, kind: "memory" });

e2eTest("hostile add-on lists and a hostile refusal show as text", async (state) => {
  const { driver } = await startPanel(state, screen.display, "addons-hostile");
  await saveConnections(driver, [connection("local", markup[0], local.origin)]);
  await watchPolicy(driver);
  await openAddons(driver);
  const page = await waitAddons(driver, "the hostile cards", (now) => now.cards.length === 6);
  assert.equal(page.lead, `For ${markup[0]}. Add-ons run on the computer that hosts the cabinet and download only when you install them.`);
  const [first, second, third, fourth, fifth, sixth] = page.cards;
  assert.deepEqual([first.name, first.summary, first.badge, first.description], [markup[0], markup[1], "Installing", longText]);
  assert.deepEqual(first.lines, [
    ["Model", markup[2]],
    ["Runs on", "Loads on first search"],
    ["Device setting", "Auto"],
  ]);
  assert.deepEqual(first.progress, { width: "", indeterminate: true, line: longText });
  assert.deepEqual([second.name, second.badge, second.jobError, second.lines], [scriptUrl, "Needs attention", markup[0], [["Boxes", "—"], ["Status", longText]]]);
  assert.deepEqual([third.name, third.badge, third.buttons], [longText, "", []]);
  assert.deepEqual([fourth.name, fourth.lines[0], fourth.buttons[0]], ["—", ["Model", "—"], ["Turn off", false]]);
  assert.deepEqual(fifth.buttons[0], ["Install", false]);
  assert.deepEqual(sixth.progress, { width: "0%", indeterminate: false, line: `${markup[0]} · -5 of 100` });
  await assertClean(driver, "the hostile cards");
  await keepScreenshot(driver, "addons-hostile");

  await clickInCard(driver, scriptUrl, "Try again");
  const refused = await waitAddons(driver, "the refusal", (now) => now.alerts.length > 0);
  assert.deepEqual(refused.alerts, [refusal]);
  await assertClean(driver, "the refusal");

  await saveConnections(driver, [connection("r1", markup[2], remote.origin)]);
  await watchPolicy(driver);
  await openAddons(driver);
  const far = await waitAddons(driver, "the remote hostile cards", (now) => now.cards.length === 6);
  assert.deepEqual(far.cards.flatMap((card) => card.buttons), []);
  await assertClean(driver, "the remote hostile cards");
});

e2eTest("a 2,000-entry add-on list leaves Back and the footer working", async (state) => {
  await local.reset({ faults: { addons: { json: longAddonList() } } });
  const { driver } = await startPanel(state, screen.display, "addons-long");
  await saveConnections(driver, [connection("local", "Here", local.origin)]);
  await watchPolicy(driver);
  await openAddons(driver);
  await waitFor(cardCount(driver, 2000), "2,000 cards");
  await assertClean(driver, "2,000 cards");
  await click(driver, "Home");
  assert.equal((await shown(driver)).page, "Let's Get Palvane");
  await openAddons(driver);
  await waitFor(cardCount(driver, 2000), "2,000 cards again");
  await driver.executeScript("document.querySelector('.footer-cabinet').click();");
  await waitFor(async () => (await shown(driver)).page === "Here", "the cabinet's page from the footer");
  assert.equal(await cardCount(driver, 0)(), true);
});
