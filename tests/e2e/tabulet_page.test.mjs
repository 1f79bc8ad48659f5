// The Tabulet page in the real program against a fake Core on this PC: its lines and tables, an
// index update followed through the refreshes to a new schema read, a schema the cabinet refuses
// or sends without tables, and the page audited and walked by Tab in both themes.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { Key } from "selenium-webdriver";

import { accessibilityFinding, assertAccessible } from "./lib/audit.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, invoke, startDisplay, waitFor } from "./lib/harness.mjs";
import { click, keepScreenshot } from "./lib/pages.mjs";
import { localEntry, openTabulet, seededPanel, tabuletShown } from "./lib/tabuletAgents.mjs";

const STALE = "Source items have changed since the last index.";
const REQUESTED = "Index update requested. Your cabinet will report its progress here.";
// A rebuild that lasts until the test ends it by shortening the fake's rebuild time.
const slowRebuild = { timing: { rebuildMs: 600_000 } };

let screen;
let local;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore({ state: slowRebuild });
});
after(() => {
  local?.stop();
  screen?.stop();
});

const waitShown = (driver, what, check) =>
  waitFor(async () => {
    const now = await tabuletShown(driver);
    return check(now) && now;
  }, what);

const requestsTo = async (method, path) => (await local.requests()).filter((request) => request.method === method && request.path === path);
const schemaReads = () => requestsTo("GET", "/tabulet/invoices/schema");

// Clicks the footer's Refresh once it is enabled: a click while the page refreshes does nothing.
async function refreshCabinets(driver) {
  await waitFor(() => driver.executeScript("return document.querySelector('[aria-label=\"Refresh cabinets\"]').disabled === false;"), "Refresh to be enabled");
  await driver.executeScript("document.querySelector('[aria-label=\"Refresh cabinets\"]').click();");
}

e2eTest("a Tabulet from the cabinets list: its lines and tables, and an index update through to a new schema", async (state) => {
  await local.reset(slowRebuild);
  const driver = await seededPanel(state, screen.display, "tabulet", [localEntry]);
  await openTabulet(driver, "On this PC", "invoices");
  const page = await waitShown(driver, "the schema", (now) => now.tables.length === 2);
  const lastIndexed = page.lines[3][1];
  assert.deepEqual(
    { ...page, lines: page.lines.slice(0, 3) },
    {
      eyebrow: "TABULET · On this PC",
      title: "invoices",
      lead: "Invoices by month.",
      lines: [
        ["State", "ready"],
        ["Items", "14"],
        ["Indexed rows", "320"],
      ],
      notices: [],
      errors: [],
      tables: [
        { name: "invoices", rows: "300 rows", open: false, columns: [["number", "TEXT"], ["issued", "DATE"], ["total", "REAL"]] },
        { name: "customers", rows: "20 rows", open: false, columns: [["name", "TEXT"]] },
      ],
      reading: false,
      refreshSchemaDisabled: false,
      updateDisabled: false,
    },
  );
  assert.equal(page.lines[3][0], "Last indexed");
  assert.match(lastIndexed, /2026/);
  assert.equal((await schemaReads()).length, 1);

  await click(driver, "Update index");
  const updating = await waitShown(driver, "the rebuild in the list", (now) => now.lines[0][1] === "Updating index");
  assert.deepEqual(updating.notices, [["status", REQUESTED]]);
  assert.equal(updating.updateDisabled, true);
  const [rebuild] = await requestsTo("POST", "/tabulet/invoices/index");
  assert.deepEqual(JSON.parse(rebuild.body), { wait: false });
  await keepScreenshot(driver, "tabulet-updating-light");

  // The rebuild ends at the next request; the refresh after it brings a new builtAt.
  await local.configure({ timing: { rebuildMs: 0 } });
  await refreshCabinets(driver);
  // The new builtAt reads the schema again; the button waits for that read.
  const rebuilt = await waitShown(driver, "the new index", (now) => now.lines[3][1] !== lastIndexed && now.lines[0][1] === "ready" && !now.updateDisabled);
  assert.deepEqual(rebuilt.notices, [["status", REQUESTED]]);
  assert.equal((await schemaReads()).length, 2);

  // The second Tabulet: no index, stale, no description.
  await openTabulet(driver, "On this PC", "team notes");
  const notes = await waitShown(driver, "the other Tabulet", (now) => now.title === "team notes" && !now.reading);
  assert.equal(notes.lead, "Structured data for your agents.");
  assert.deepEqual(notes.lines, [
    ["State", "stale"],
    ["Items", "3"],
    ["Indexed rows", "—"],
    ["Last indexed", "Not indexed"],
  ]);
  assert.deepEqual(notes.notices, [[null, STALE]]);
  assert.deepEqual(notes.tables, []);
  await click(driver, "Cabinets");
  assert.equal(await driver.executeScript("return document.querySelector('h1').textContent;"), "Cabinets");
});

e2eTest("a schema the cabinet refuses shows the native sentence; one without tables is invalid", async (state) => {
  await local.reset(slowRebuild);
  const driver = await seededPanel(state, screen.display, "tabulet-faults", [localEntry]);
  await openTabulet(driver, "On this PC", "invoices");
  await waitShown(driver, "the schema", (now) => now.tables.length === 2);

  await local.configure({ faults: { "tabulet-schema": { status: 500, json: { error: "Broken." } } } });
  const refused = await invoke(driver, "cabinet_tabulet", { id: "local", endpoint: localEntry.endpoint, action: "schema", name: "invoices" });
  assert.equal(refused.ok, false);
  await driver.executeScript("document.querySelector('[aria-label=\"Refresh schema\"]').click();");
  const faulted = await waitShown(driver, "the refusal", (now) => now.errors.length > 0);
  assert.deepEqual(faulted.errors, [["alert", refused.error]]);
  assert.equal(refused.error, "The cabinet returned HTTP 500.");
  assert.equal(faulted.tables.length, 2);

  await local.configure({ faults: { "tabulet-schema": { json: { data: { stale: true } } } } });
  await driver.executeScript("document.querySelector('[aria-label=\"Refresh schema\"]').click();");
  const invalid = await waitShown(driver, "the check", (now) => now.errors[0]?.[1] === "Invalid schema response.");
  assert.deepEqual(invalid.errors, [["alert", "Invalid schema response."]]);
  assert.equal(invalid.tables.length, 2);
  assert.deepEqual(invalid.notices, []);

  // A fresh page has no earlier schema to keep.
  await openTabulet(driver, "On this PC", "invoices");
  const fresh = await waitShown(driver, "the check on a fresh page", (now) => now.errors.length > 0 && !now.reading);
  assert.deepEqual([fresh.errors, fresh.tables], [[["alert", "Invalid schema response."]], []]);
});

async function auditTabulet(t, state, theme, env) {
  await local.reset(slowRebuild);
  const driver = await seededPanel(state, screen.display, `tabulet-a11y-${theme}`, [localEntry], { env });
  await openTabulet(driver, "On this PC", "invoices");
  await waitShown(driver, "the schema", (now) => now.tables.length === 2);
  await keepScreenshot(driver, `tabulet-${theme}`);

  // A table opens from the keyboard, by Enter and by Space.
  const summary = await driver.findElement({ css: "details.schema-table summary" });
  await summary.sendKeys(Key.ENTER);
  assert.equal((await tabuletShown(driver)).tables[0].open, true);
  await summary.sendKeys(Key.SPACE);
  assert.equal((await tabuletShown(driver)).tables[0].open, false);

  await driver.executeScript("document.querySelectorAll('details.schema-table').forEach((details) => { details.open = true; });");
  await keepScreenshot(driver, `tabulet-open-${theme}`);
  assertAccessible([await accessibilityFinding(driver, t, `tabulet (${theme})`)]);
  const overflow = await driver.executeScript("const main = document.querySelector('main'); return main.scrollWidth - main.clientWidth;");
  assert.equal(overflow, 0);
}

e2eTest("the Tabulet page with its tables open, light", (state, t) => auditTabulet(t, state, "light", {}));
e2eTest("the Tabulet page with its tables open, dark", (state, t) => auditTabulet(t, state, "dark", { GTK_THEME: "Adwaita:dark" }));
