// The panel page in the real program: the frame with nothing saved, the import of an older saved
// address, a refresh on every showing, an unreachable cabinet, Escape, long texts, both themes.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmod, mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import { requestJson } from "./lib/fixtureServer.mjs";
import {
  e2eTest,
  newProfile,
  program,
  run,
  startDisplay,
  startPanel,
  toolCalls,
  visiblePanelWindows,
  waitFor,
} from "./lib/harness.mjs";
import { click, frame, keepScreenshot, openCabinet, reloadAfter, waitForSavedList } from "./lib/pages.mjs";
import { pickMenuItem, startTrayer } from "./lib/tray.mjs";

const fakeCore = fileURLToPath(new URL("../fixtures/core/server.mjs", import.meta.url));
const coreUrl = "http://127.0.0.1:7437";

let screen;
let core;
let trayer;
before(async () => {
  screen = await startDisplay();
  trayer = await startTrayer(screen.display);
  core = spawn(process.execPath, [fakeCore, "--port", "7437", "--exit-with-stdin"], { stdio: ["pipe", "pipe", "inherit"] });
  await new Promise((resolve) => core.stdout.once("data", resolve));
});
after(() => {
  trayer.stop();
  core.stdin.end();
  screen.stop();
});

const healthRequests = async () => {
  const requests = (await requestJson(`${coreUrl}/__fake/requests`)).value;
  return requests.filter((request) => request.path === "/health").length;
};

e2eTest("with nothing saved the frame waits for a first cabinet", async (state) => {
  const { driver } = await startPanel(state, screen.display, "page-empty");
  const shown = await waitFor(async () => {
    const now = await frame(driver);
    return now.saved === "[]" && now;
  }, "the empty list to be written");
  assert.equal(shown.health, "Checking");
  assert.equal(shown.refreshDisabled, true);
  assert.equal(shown.footer, "Connect a cabinet");
  await keepScreenshot(driver, "empty-light");
});

e2eTest("an older saved address is imported, refreshed on showing, and Escape hides the panel", async (state) => {
  const { driver, env } = await startPanel(state, screen.display, "page-legacy");
  const longName = "A cabinet name that runs on and on ".repeat(3).slice(0, 80);
  const longAddress = `http://${"a".repeat(60)}.example:7437`;
  assert.deepEqual([longName.length, longAddress.length], [80, 80]);
  await reloadAfter(
    driver,
    `localStorage.clear();
     localStorage.setItem('palvane.cabinets', JSON.stringify([
       { id: 'c1', name: arguments[0], endpoint: '${coreUrl}/' },
       { id: 'c2', name: arguments[0].toUpperCase(), endpoint: arguments[1] },
     ]));
     localStorage.setItem('palvane.endpoint', 'http://127.0.0.2:7437');`,
    longName,
    longAddress,
  );
  const ready = await waitFor(async () => {
    const now = await frame(driver).catch(() => undefined);
    return now?.health?.startsWith("Ready") && now;
  }, "the imported connections to be probed");
  assert.match(ready.health, /^Ready · \d+ ms$/);
  assert.equal(ready.footer, longName);
  const saved = JSON.parse(ready.saved);
  assert.deepEqual(
    saved.map(({ name, endpoint, kind }) => [name, endpoint, kind]),
    [
      [longName, coreUrl, "memory"],
      [longName.toUpperCase(), longAddress, "memory"],
      ["Custom cabinet", "http://127.0.0.2:7437", "memory"],
    ],
  );
  assert.match(saved[2].id, /^[0-9a-f-]{36}$/);

  // Long names and addresses wrap instead of widening the panel.
  await openCabinet(driver, longName.toUpperCase());
  assert.equal((await frame(driver)).overflow, 0);
  await keepScreenshot(driver, "long-texts-light");

  // Nothing listens on 127.0.0.2: Offline in the header, the native sentence on its cabinet page.
  await openCabinet(driver, "Custom cabinet");
  await click(driver, "Use this cabinet");
  const offline = await waitFor(async () => {
    const now = await frame(driver);
    return now.health === "Offline" && now.errors.length > 0 && now;
  }, "the unreachable cabinet to show as offline");
  assert.equal(offline.page, "Custom cabinet");
  assert.ok(offline.errors[0].endsWith("."), offline.errors[0]);
  assert.equal(offline.overflow, 0);
  await keepScreenshot(driver, "offline-light");

  assert.equal((await visiblePanelWindows(screen.display)).length, 1);
  await driver.executeScript("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));");
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 0, "Escape to hide the panel");

  // A second start shows the running panel, and the focus that comes with it refreshes.
  const before = await healthRequests();
  const second = await run(program, [], { env });
  assert.equal(second.code, 0);
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the panel to show again");
  await waitFor(async () => (await healthRequests()) > before, "a new /health request at the fake Core");
});

e2eTest("the panel in the dark theme", async (state) => {
  const { driver } = await startPanel(state, screen.display, "page-dark", { env: { GTK_THEME: "Adwaita:dark" } });
  await waitFor(async () => (await frame(driver)).saved === "[]", "the page to start");
  assert.equal(await driver.executeScript("return matchMedia('(prefers-color-scheme: dark)').matches;"), true);
  await keepScreenshot(driver, "empty-dark");
});

e2eTest("Open Console in the tray menu opens the active cabinet's console once", async (state) => {
  const profile = await newProfile("page-console");
  // The desktop's opener does nothing; the tools log tells what explorer.exe was given.
  const bin = path.join(profile.root, "bin");
  await mkdir(bin);
  await writeFile(path.join(bin, "gio"), "#!/bin/sh\nexit 0\n");
  await chmod(path.join(bin, "gio"), 0o755);
  const { driver } = await startPanel(state, screen.display, "page-console", {
    profile,
    env: { PATH: `${bin}:${process.env.PATH}` },
  });
  await waitForSavedList(driver);
  await reloadAfter(
    driver,
    `localStorage.clear();
     localStorage.setItem('palvane.connections.v2', JSON.stringify([
       { id: 'c1', name: 'Desk', endpoint: '${coreUrl}', kind: 'memory', authenticated: false },
       { id: 'g1', name: 'Gateway', endpoint: 'https://gw.example/api', kind: 'cloud', authenticated: false },
     ]));`,
  );
  await waitFor(async () => (await frame(driver).catch(() => undefined))?.footer === "Desk", "the saved list");
  // A change of the active cabinet must leave one subscription, following the new one.
  await openCabinet(driver, "Gateway");
  await click(driver, "Use this cabinet");
  await waitFor(async () => (await frame(driver)).footer === "Gateway", "the new selection");

  await pickMenuItem(screen.display, "Down", "Down");
  const [call] = await waitFor(async () => {
    const calls = await toolCalls(profile, "explorer.exe");
    return calls.length > 0 && calls;
  }, "explorer.exe to be started");
  assert.deepEqual(call.arguments, ["https://gw.example/console/"]);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.equal((await toolCalls(profile, "explorer.exe")).length, 1);
});
