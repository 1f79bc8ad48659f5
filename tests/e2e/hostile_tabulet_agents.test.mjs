// A hostile cabinet's Tabulets and schemas, and agent folders named with markup under a long path,
// on the Tabulet and agents pages: markup, script addresses, 100,000-character texts, wrong types
// and deep JSON all show as text; nothing runs, nothing widens the panel, and a schema of 2,000
// tables leaves Back and the footer working.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before } from "node:test";

import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, waitFor } from "./lib/harness.mjs";
import { deep, hostileTraces, longText, markup, scriptUrl, watchPolicy } from "./lib/hostile.mjs";
import { click, keepScreenshot } from "./lib/pages.mjs";
import { agentProfile, agentsShown, clickAgent, localEntry, openAgents, openTabulet, seededPanel, tabuletShown } from "./lib/tabuletAgents.mjs";

const hostileList = {
  data: [
    {
      name: markup[0],
      description: markup[2],
      state: longText,
      building: "yes",
      items: { files: deep() },
      index: { rows: markup[1], builtAt: deep() },
      lastError: markup[1],
    },
    { name: scriptUrl, description: deep(), state: scriptUrl, items: "many", index: "yes", lastError: longText },
    { name: longText, description: longText, state: ["stale"], items: { files: -3 }, index: { rows: 1e300, builtAt: "not a date" }, lastError: deep() },
  ],
  meta: { enabled: true },
};

const hostileTables = [
  { name: markup[0], rows: markup[1], columns: [{ name: markup[2], type: scriptUrl }, { name: deep(), type: longText }, null, 5] },
  { name: longText, rows: deep(), columns: markup[1] },
  { name: deep(), rows: -1, columns: [{ name: scriptUrl, type: deep() }] },
  markup[2],
  null,
];
const manyTables = Array.from({ length: 2000 }, (_, index) => ({ name: `${markup[index % 3]}-${index}`, rows: index, columns: [{ name: scriptUrl, type: markup[0] }] }));

let screen;
let local;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore({
    state: { faults: { tabulet: { json: hostileList }, "tabulet-schema": { json: { data: { tables: hostileTables, stale: markup[0] } } } } },
  });
});
after(() => {
  local?.stop();
  screen?.stop();
});

const clean = { elements: [], ran: [], violations: [], overflow: 0 };
const assertClean = async (driver, where) => assert.deepEqual(await hostileTraces(driver), clean, where);
const openAll = (driver) => driver.executeScript("document.querySelectorAll('details.schema-table').forEach((details) => { details.open = true; });");

e2eTest("hostile Tabulets and schemas show as text", async (state) => {
  const driver = await seededPanel(state, screen.display, "hostile-tabulet", [localEntry]);
  await watchPolicy(driver);

  await openTabulet(driver, "On this PC", markup[0]);
  const first = await waitFor(async () => {
    const now = await tabuletShown(driver);
    return now.tables.length === 5 && now;
  }, "the hostile schema");
  assert.equal(first.title, markup[0]);
  assert.equal(first.lead, markup[2]);
  assert.deepEqual(first.lines, [
    ["State", "Updating index"],
    ["Items", "—"],
    ["Indexed rows", "—"],
    ["Last indexed", "—"],
  ]);
  assert.deepEqual(first.errors, [[null, markup[1]]]);
  assert.deepEqual(first.notices.map(([, text]) => text), ["Source items have changed since the last index."]);
  assert.deepEqual(first.tables.slice(0, 3), [
    { name: markup[0], rows: "— rows", open: false, columns: [[markup[2], scriptUrl], ["—", longText], ["—", "—"], ["—", "—"]] },
    { name: longText, rows: "— rows", open: false, columns: [] },
    { name: "—", rows: `${(-1).toLocaleString()} rows`, open: false, columns: [[scriptUrl, "—"]] },
  ]);
  assert.equal(first.updateDisabled, true);
  await openAll(driver);
  await assertClean(driver, `the Tabulet ${markup[0]}`);
  await keepScreenshot(driver, "hostile-tabulet");

  for (const [name, lead] of [
    [scriptUrl, "Structured data for your agents."],
    [longText, longText],
  ]) {
    await openTabulet(driver, "On this PC", name);
    const page = await waitFor(async () => {
      const now = await tabuletShown(driver);
      return now.title === name && !now.reading && now;
    }, "a hostile Tabulet");
    assert.ok(page.lead === lead, `the lead of ${name.slice(0, 40)}`);
    await openAll(driver);
    await assertClean(driver, `the Tabulet ${name.slice(0, 40)}`);
  }

  // 2,000 tables: the page still leads back, and the footer still works.
  await local.configure({ faults: { tabulet: { json: hostileList }, "tabulet-schema": { json: { data: { tables: manyTables } } } } });
  await openTabulet(driver, "On this PC", markup[0]);
  await waitFor(async () => (await tabuletShown(driver)).tables.length === 2000, "2,000 tables");
  await openAll(driver);
  await assertClean(driver, "2,000 tables");
  await keepScreenshot(driver, "hostile-tabulet-many");
  await click(driver, "Cabinets");
  assert.equal(await driver.executeScript("return document.querySelector('h1').textContent;"), "Cabinets");
  await openTabulet(driver, "On this PC", markup[0]);
  await waitFor(async () => (await tabuletShown(driver)).tables.length === 2000, "2,000 tables again");
  await driver.executeScript("document.querySelector('.footer-cabinet').click();");
  assert.equal(await driver.executeScript("return document.querySelector('h1').textContent;"), "On this PC");
  await assertClean(driver, "after the footer");
});

e2eTest("agent folders named with markup under a long path show as text", async (state) => {
  // Under a long path, folders named with markup; a "/" in a name makes one folder more.
  const long = Array.from({ length: 6 }, (_, index) => `${"long-folder-".repeat(12)}${index}`);
  const place = (root) => ({ codexHome: path.join(root, ...long, markup[0], "codex"), appData: path.join(root, ...long, markup[1], markup[2]) });
  const { profile, env, codex: codexHome } = await agentProfile("hostile-agents", place);
  const appData = env.APPDATA;
  await mkdir(appData, { recursive: true });
  const driver = await seededPanel(state, screen.display, "hostile-agents", [localEntry], { profile, env });
  await watchPolicy(driver);
  await openAgents(driver);
  await waitFor(async () => (await agentsShown(driver)).agents.length === 4, "the report");

  await clickAgent(driver, "Codex");
  const codex = await waitFor(async () => (await agentsShown(driver)).agents[2].details, "Codex open");
  assert.equal(codex[2], path.join(codexHome, "config.toml"));
  assert.equal(codex[4], path.join(codexHome, "AGENTS.md"));
  await assertClean(driver, "Codex open");
  await keepScreenshot(driver, "hostile-agents-codex");

  await clickAgent(driver, "Claude Desktop");
  const desktop = await waitFor(async () => (await agentsShown(driver)).agents[1].details, "Claude Desktop open");
  assert.equal(desktop[2], path.join(appData, "Claude/claude_desktop_config.json"));
  await assertClean(driver, "Claude Desktop open");
  await keepScreenshot(driver, "hostile-agents-desktop");
});
