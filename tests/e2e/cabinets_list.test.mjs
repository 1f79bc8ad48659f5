// The cabinets list and a cabinet's page in the real program: both sections, the lights and their
// tooltips, the Tabulet groups in each of their states, the console buttons, and Disconnect.
import assert from "node:assert/strict";
import { chmod, mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before } from "node:test";

import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, newProfile, startDisplay, startPanel, toolCalls, waitFor } from "./lib/harness.mjs";
import { click, keepScreenshot, openCabinet, openCabinets, reloadAfter, shown, waitForSavedList } from "./lib/pages.mjs";

let screen;
let local;
let remote;
before(async () => {
  screen = await startDisplay();
  // This PC: one Tabulet updating, a cut list and a runtime that is down.
  local = await startFakeCore({
    state: {
      faults: {
        tabulet: {
          json: {
            data: [{ name: "invoices", items: { files: 14 }, state: "ready", building: true }],
            meta: { enabled: true, truncated: true, returned: 1, available: 72, runtime: { ok: false, detail: "The Tabulet runtime stopped." } },
          },
        },
      },
    },
  });
  // The other computer: its Tabulet list cannot be read.
  remote = await startFakeCore({ host: "127.0.0.2", state: { faults: { tabulet: { status: 500, json: { error: "Broken." } } } } });
});
after(() => {
  local?.stop();
  remote?.stop();
  screen?.stop();
});

async function seeded(state, name, list) {
  const profile = await newProfile(name);
  // The desktop's opener does nothing; the tools log tells what explorer.exe was given.
  const bin = path.join(profile.root, "bin");
  await mkdir(bin);
  await writeFile(path.join(bin, "gio"), "#!/bin/sh\nexit 0\n");
  await chmod(path.join(bin, "gio"), 0o755);
  const { driver } = await startPanel(state, screen.display, name, { profile, env: { PATH: `${bin}:${process.env.PATH}` } });
  await waitForSavedList(driver);
  await reloadAfter(driver, "localStorage.clear(); localStorage.setItem('palvane.connections.v2', JSON.stringify(arguments[0]));", list);
  return { driver, profile };
}

const rows = (driver) =>
  driver.executeScript(`return [...document.querySelectorAll('.cabinet-section')].map((section) => ({
    title: section.querySelector('h2').textContent,
    rows: [...section.querySelectorAll(':scope > .cabinet-row')].map((row) => [row.querySelector('strong').textContent, row.querySelector('small').textContent, row.querySelector('.status-pip')?.className, row.querySelector('.status-pip')?.getAttribute('title'), row.querySelector('.status-pip')?.getAttribute('aria-label')]),
    groups: [...section.querySelectorAll('.box-group')].map((group) => [...group.children].map((part) => part.textContent)),
  }));`);

e2eTest("the list, the lights, the Tabulet groups and the console buttons", async (state) => {
  const list = [
    { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" },
    { id: "r1", name: "Study", endpoint: "http://127.0.0.2:7437", kind: "memory", authenticated: false },
    { id: "g1", name: "Gateway", endpoint: "http://127.0.0.3:7437/api", kind: "cloud", authenticated: true, authMode: "bearer" },
  ];
  const { driver, profile } = await seeded(state, "cabinets-list", list);
  await openCabinets(driver);
  const sections = await waitFor(async () => {
    const now = await rows(driver);
    return now.length === 3 && now[1].rows[0]?.[2] === "status-pip offline" && now[2].groups.length === 2 && now;
  }, "every cabinet's state");
  const [memory, cloud, tabulets] = sections;
  assert.deepEqual(memory.rows.map((row) => row.slice(0, 3)), [
    ["On this PC", "127.0.0.1:7437 · Selected", "status-pip ready"],
    ["Study", "127.0.0.2:7437", "status-pip ready"],
  ]);
  assert.equal(memory.rows[0][3], "Available");
  assert.equal(cloud.title, "Palvane Cloud");
  const [, , , tooltip, label] = cloud.rows[0];
  assert.ok(tooltip.length > 0 && tooltip !== "Checking", tooltip);
  assert.equal(label, tooltip);
  assert.deepEqual(tabulets.groups, [
    ["On this PC", "invoices14 items · Updating", "The Tabulet runtime stopped.", "Showing 1 of 72 datasets."],
    ["Study", (await shown(driver)).errors.find((text) => text !== "The Tabulet runtime stopped.")],
  ]);
  await keepScreenshot(driver, "cabinets-light");

  await openCabinet(driver, "Study");
  assert.equal(Object.fromEntries((await shown(driver)).details).Tabulets, "Unavailable");

  await openCabinet(driver, "Gateway");
  const gateway = await shown(driver);
  assert.deepEqual(gateway.errors, [tooltip]);
  assert.equal(Object.fromEntries(gateway.details).Connection, "Needs attention");
  // Each click starts explorer.exe without waiting for it, and the two runs race to the log.
  const explorerCalls = (count) =>
    waitFor(async () => {
      const now = await toolCalls(profile, "explorer.exe");
      return now.length === count && now;
    }, `explorer.exe to be started ${count} times`);
  await click(driver, "Open Console ");
  await explorerCalls(1);
  await click(driver, "Cloud account & tokens ");
  const calls = await explorerCalls(2);
  assert.deepEqual(calls.map((call) => call.arguments), [["http://127.0.0.3:7437/console/"], ["http://127.0.0.3:7437/"]]);
});

e2eTest("Disconnect of the only cabinet empties the list and both selection keys", async (state) => {
  const only = [{ id: "r1", name: "Study", endpoint: "http://127.0.0.2:7437", kind: "memory", authenticated: false }];
  const { driver } = await seeded(state, "cabinets-forget", only);
  await waitFor(() => driver.executeScript("return localStorage.getItem('palvane.activeCabinet') === 'r1';"), "the selection");
  await openCabinet(driver, "Study");
  await driver.executeScript("document.querySelector('details.disconnect summary').click();");
  await click(driver, "Disconnect");
  // The list is written once the page is drawn.
  await waitFor(async () => {
    const now = await shown(driver);
    return now.page === "Cabinets" && now.saved === "[]";
  }, "the cabinets page and the emptied list");
  const after = await driver.executeScript(`return {
    saved: localStorage.getItem('palvane.connections.v2'),
    active: localStorage.getItem('palvane.activeCabinet'),
    endpoint: localStorage.getItem('palvane.endpoint'),
    sections: [...document.querySelectorAll('.cabinet-section')].map((section) => section.textContent),
  };`);
  assert.deepEqual(after, { saved: "[]", active: null, endpoint: null, sections: ["Document memoryConnect another cabinet"] });
});
