// The add-ons page in the real program against fake Cores on this PC and on 127.0.0.2: the catalog
// without Core, an install followed to its end and the home page after it, turning off, installs
// that fail, and a cabinet on another computer. Effects are read at the fakes' request logs.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { addonsShown, cardNamed, clickInCard, openAddons, saveConnections, waitAddons } from "./lib/addons.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { requestJson } from "./lib/fixtureServer.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { click, goHome, keepScreenshot, shown } from "./lib/pages.mjs";

const SEARCH = "Search by meaning";
const REMOTE_NOTICE = "This cabinet is hosted on another computer. You can see its add-ons here; install them from Companion on that computer.";
const onThisPc = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };

let screen;
let local;
let remote;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore();
  remote = await startFakeCore({ host: "127.0.0.2" });
});
after(() => {
  local?.stop();
  remote?.stop();
  screen?.stop();
});

const addonRequests = async (core) => (await core.requests()).filter((request) => request.path.startsWith("/addons"));
const searchLine = (now) => now.summary.find(([label]) => label === SEARCH)?.[1];

e2eTest("with nothing saved and this PC's Core not ok: the catalog, Needs Core, and no add-on request", async (state) => {
  await local.reset({ faults: { health: { json: { ok: false, storage: { ok: false } } } } });
  const { driver } = await startPanel(state, screen.display, "addons-catalog");
  await waitFor(async () => (await local.requests()).some((request) => request.path === "/health"), "the probe of this PC");
  await openAddons(driver);
  const page = await waitAddons(driver, "the catalog", (now) => now.cards.length === 2);
  assert.equal(page.page, "Add-ons");
  assert.equal(page.lead, "Add-ons extend Palvane Core. Install or connect Core to turn them on.");
  assert.deepEqual(
    page.cards.map((card) => [card.name, card.summary, card.badge, card.lines, card.progress, card.buttons]),
    [
      [SEARCH, "Find memories by what they mean, not only the words they use.", "Needs Core", [], null, []],
      ["Tabulet", "Structured data handling and recall.", "Needs Core", [], null, []],
    ],
  );
  assert.deepEqual([page.catalogHeading, page.notice, page.checking, page.alerts], [null, null, null, []]);
  // A refresh of this PC comes and goes; the page still asks for nothing.
  await driver.executeScript("window.dispatchEvent(new Event('focus'));");
  await waitFor(async () => (await local.requests()).filter((request) => request.path === "/health").length >= 2, "a second probe");
  assert.deepEqual(await addonRequests(local), []);
});

e2eTest("Core on this PC: an install moves its bar read by read to On, home follows, and Turn off gives Off", async (state) => {
  await local.reset({ timing: { installReads: 4 } });
  const { driver } = await startPanel(state, screen.display, "addons-local");
  await waitFor(async () => (await shown(driver)).saved === "[]", "the page to start");
  await click(driver, "Use Palvane on this PCConnect to an existing local Core installation");
  await waitFor(async () => JSON.parse((await shown(driver)).saved).length === 1, "this PC in the saved list");
  await goHome(driver);
  const before = await waitFor(async () => {
    const now = await shown(driver);
    return now.summary.length === 4 && now;
  }, "the home summary");
  assert.equal(searchLine(before), "Off · keyword search only");

  await openAddons(driver);
  const listed = await waitAddons(driver, "the cabinet's add-ons", (now) => now.cards.length === 2);
  assert.equal(listed.lead, "For On this PC. Add-ons run on the computer that hosts the cabinet and download only when you install them.");
  assert.deepEqual([listed.catalogHeading, listed.notice, listed.alerts], ["Catalog", null, []]);
  assert.deepEqual(cardNamed(listed, SEARCH), {
    name: SEARCH,
    summary: "Find documents by what they mean, not only by their words.",
    badge: "Available",
    description: "Runs a small embedding model on the computer that hosts this cabinet. Documents are indexed once; searches stay on that computer.",
    lines: [
      ["Model", "mini-embed-small"],
      ["Device setting", "Auto"],
    ],
    progress: null,
    jobError: null,
    buttons: [
      ["Install · 94 MB", false],
      ["Choose graphics card or CPU in Settings", false],
    ],
    note: null,
  });
  const tabulet = cardNamed(listed, "Tabulet");
  assert.deepEqual([tabulet.badge, tabulet.lines, tabulet.buttons], ["On", [["Boxes", "2"], ["Status", "Ready"]], [["Turn off", false]]]);
  assert.equal(tabulet.note, "Add a box with palvane addon add tabulet --box name=folder. Boxes appear under Cabinets.");

  await requestJson(`${local.origin}/__fake/requests`, { method: "DELETE" });
  await clickInCard(driver, SEARCH, "Install · 94 MB");
  const seen = [];
  await waitAddons(
    driver,
    "the install to end",
    (now) => {
      const card = cardNamed(now, SEARCH);
      if (card.progress && !seen.some((step) => step.width === card.progress.width)) {
        seen.push(card.progress);
      }
      return card.badge === "On" && now;
    },
    { timeout: 30000 },
  );
  const widths = seen.map((step) => Number.parseInt(step.width, 10));
  assert.ok(widths.length >= 2, JSON.stringify(seen));
  assert.deepEqual([...widths].sort((a, b) => a - b), widths, "the bar never moves back");
  for (const step of seen) {
    assert.equal(step.indeterminate, false);
    // The install's own answer comes before any byte: it reads 0 B.
    assert.match(step.line, /^Downloading the model… · (0 B|\d+ MB) of 94 MB$/);
  }
  const done = await addonsShown(driver);
  assert.deepEqual(cardNamed(done, SEARCH).lines, [
    ["Model", "mini-embed-small"],
    ["Runs on", "CPU"],
    ["Device setting", "Auto"],
  ]);
  assert.deepEqual(cardNamed(done, SEARCH).buttons, [
    ["Turn off", false],
    ["Choose graphics card or CPU in Settings", false],
  ]);
  // One read per step and no more: the fake ends the install at its fourth read.
  const log = await local.requests();
  const reads = log.filter((request) => request.method === "GET" && request.path === "/addons");
  assert.equal(reads.length, 4);
  const install = log.find((request) => request.path === "/addons/embeddings/install");
  assert.deepEqual([install.method, install.body, install.headers.authorization], ["POST", "{}", undefined]);
  // The read that saw On asks App for a refresh of the cabinets.
  await waitFor(async () => {
    const now = await local.requests();
    const lastRead = now.findLastIndex((request) => request.path === "/addons");
    return now.slice(lastRead).some((request) => request.path === "/health");
  }, "a refresh after the install");
  await keepScreenshot(driver, "addons-installed-light");

  await goHome(driver);
  await waitFor(async () => searchLine(await shown(driver)) === "On · CPU", "home's Search by meaning line to follow");

  await openAddons(driver);
  await waitAddons(driver, "the add-ons again", (now) => cardNamed(now, SEARCH)?.badge === "On");
  await clickInCard(driver, SEARCH, "Turn off");
  const off = await waitAddons(driver, "Off", (now) => cardNamed(now, SEARCH).badge === "Off");
  assert.deepEqual(cardNamed(off, SEARCH).buttons[0], ["Turn on", false]);
  const disable = (await local.requests()).find((request) => request.path === "/addons/embeddings/disable");
  assert.deepEqual([disable.method, disable.body, disable.headers.authorization], ["POST", "{}", undefined]);
  await goHome(driver);
  await waitFor(async () => searchLine(await shown(driver)) === "Off · keyword search only", "home's line after Turn off");
});

e2eTest("installs that fail: a refusal shows the native text and the list is read again; a failed job offers Try again", async (state) => {
  await local.reset({
    timing: { installReads: 2 },
    installFailures: { embeddings: "The model download was cut off." },
    faults: { "addon-action": { status: 500, json: { error: "Not enough disk space for the model." } } },
  });
  const { driver } = await startPanel(state, screen.display, "addons-faults");
  await saveConnections(driver, [onThisPc]);
  await openAddons(driver);
  await waitAddons(driver, "the add-ons", (now) => cardNamed(now, SEARCH)?.badge === "Available");
  await requestJson(`${local.origin}/__fake/requests`, { method: "DELETE" });
  await clickInCard(driver, SEARCH, "Install · 94 MB");
  const refused = await waitAddons(driver, "the refusal", (now) => now.alerts.length > 0);
  assert.deepEqual(refused.alerts, ["Not enough disk space for the model."]);
  await waitFor(async () => (await addonRequests(local)).length === 2, "the list read after the refusal");
  assert.deepEqual(
    (await addonRequests(local)).map((request) => `${request.method} ${request.path}`),
    ["POST /addons/embeddings/install", "GET /addons"],
  );
  const after = await addonsShown(driver);
  assert.deepEqual([after.alerts, cardNamed(after, SEARCH).badge], [["Not enough disk space for the model."], "Available"]);

  await local.configure({ faults: {} });
  await clickInCard(driver, SEARCH, "Install · 94 MB");
  const failed = await waitAddons(driver, "the failed job", (now) => cardNamed(now, SEARCH).badge === "Needs attention", { timeout: 30000 });
  const card = cardNamed(failed, SEARCH);
  assert.deepEqual([failed.alerts, card.jobError, card.progress, card.buttons[0]], [[], "The model download was cut off.", null, ["Try again", false]]);
  await keepScreenshot(driver, "addons-failed-light");
});

e2eTest("a cabinet on another computer: the notice, its cards and badges, no buttons", async (state) => {
  await remote.reset({});
  const { driver } = await startPanel(state, screen.display, "addons-remote");
  await saveConnections(driver, [{ id: "r1", name: "Studio", endpoint: "http://127.0.0.2:7437", kind: "memory", authenticated: false }]);
  await openAddons(driver);
  const page = await waitAddons(driver, "the remote add-ons", (now) => now.cards.length === 2);
  assert.equal(page.notice, REMOTE_NOTICE);
  assert.equal(page.catalogHeading, "Catalog");
  assert.deepEqual(
    page.cards.map((card) => [card.name, card.badge, card.buttons]),
    [
      [SEARCH, "Available", []],
      ["Tabulet", "On", []],
    ],
  );
  assert.deepEqual(
    (await addonRequests(remote)).map((request) => `${request.method} ${request.path}`),
    ["GET /addons"],
  );
  await keepScreenshot(driver, "addons-remote-light");
});
