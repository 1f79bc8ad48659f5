// The tray: trayer is the notification area, xdotool clicks the icon and picks menu items. On
// one 1280 × 800 monitor without a window manager the work area is the whole screen, so the
// panel's corner is (1280 − 372, 800 − 632).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { after, before } from "node:test";
import {
  e2eTest,
  newProfile,
  program,
  programEnv,
  run,
  startDisplay,
  startPanel,
  visiblePanelWindows,
  waitFor,
} from "./lib/harness.mjs";

const corner = { x: 908, y: 168, width: 360, height: 620 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let screen;
let trayer;
before(async () => {
  screen = await startDisplay();
  // At the top: the panel fills the bottom-right corner and would lie over a tray there.
  trayer = spawn("trayer", ["--edge", "top", "--align", "left", "--widthtype", "request", "--height", "24"], {
    env: { ...process.env, DISPLAY: screen.display },
    stdio: ["ignore", "ignore", "inherit"],
  });
  await waitFor(async () => (await xdotool("search", "--name", "^panel$")).length > 0, "trayer");
});
after(() => {
  trayer.kill();
  screen.stop();
});

async function xdotool(...args) {
  const result = await run("xdotool", args, { env: { ...process.env, DISPLAY: screen.display } });
  return result.stdout.split("\n").filter(Boolean);
}

const trayIcon = () =>
  waitFor(async () => (await xdotool("search", "--classname", "^palvane$"))[0], "the tray icon");

async function clickIcon(button) {
  await xdotool("mousemove", "--window", await trayIcon(), "5", "5", "click", String(button));
}

// Opens the menu and picks an item by its place: GTK selects the first item on Down, the last on Up.
async function pickMenuItem(...keys) {
  await clickIcon(3);
  await sleep(500);
  await xdotool("key", ...keys, "Return");
}

async function panelGeometry() {
  const [window] = await visiblePanelWindows(screen.display);
  assert.ok(window, "the panel is visible");
  const lines = await xdotool("getwindowgeometry", "--shell", window);
  const value = Object.fromEntries(lines.map((line) => line.split("=")));
  return { x: Number(value.X), y: Number(value.Y), width: Number(value.WIDTH), height: Number(value.HEIGHT) };
}

const shown = () => waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the panel to show");
const hidden = () => waitFor(async () => (await visiblePanelWindows(screen.display)).length === 0, "the panel to hide");

// A recorder for "open-console" that hands every event on to the page's own code as well.
function recordOpenConsole(driver) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const bridge = window.__PALVANE__;
     const previous = bridge.dispatchEvent;
     window.__trayProbe = [];
     bridge.dispatchEvent = (name, json) => {
       if (name === "open-console") window.__trayProbe.push(JSON.parse(json));
       if (typeof previous === "function") previous(name, json);
     };
     bridge.invoke("plugin:event|listen", { event: "open-console", target: { kind: "Any" }, handler: 1 })
       .then(() => done(true), (error) => done(String(error)));`,
  );
}

e2eTest("clicks, the menu and the focus show and hide the panel at the monitor's corner", async (state) => {
  const { driver } = await startPanel(state, screen.display, "tray");
  await shown();
  assert.deepEqual(await panelGeometry(), corner);

  // A right click opens the menu and leaves the panel as it is.
  assert.equal(await recordOpenConsole(driver), true);
  await pickMenuItem("Down", "Down");
  await waitFor(() => driver.executeScript("return window.__trayProbe.length > 0"), "open-console");
  await sleep(800);
  assert.deepEqual(await driver.executeScript("return window.__trayProbe"), [null]);
  assert.deepEqual(await panelGeometry(), corner);

  // A left click toggles.
  await clickIcon(1);
  await hidden();
  await clickIcon(1);
  await shown();
  assert.deepEqual(await panelGeometry(), corner);

  // Another window takes the focus.
  await xdotool("windowfocus", (await xdotool("search", "--name", "^panel$"))[0]);
  await hidden();

  await pickMenuItem("Down");
  await shown();
  assert.deepEqual(await panelGeometry(), corner);
});

e2eTest("a second start shows the panel at the primary corner; Quit Palvane ends with 0", async (state) => {
  state.display = screen.display;
  const env = programEnv(await newProfile("tray-quit"), screen.display);
  const first = spawn(program, [], { env, stdio: ["ignore", "ignore", "inherit"] });
  const ended = new Promise((resolve) => first.on("exit", (code, signal) => resolve({ code, signal })));
  state.defer(() => first.exitCode === null && first.signalCode === null && first.kill());
  await shown();
  await clickIcon(1);
  await hidden();

  const second = await run(program, [], { env });
  assert.equal(second.code, 0, second.stderr);
  await shown();
  assert.deepEqual(await panelGeometry(), corner);

  await pickMenuItem("Up");
  assert.deepEqual(await ended, { code: 0, signal: null });
});
