// The tray: trayer is the notification area, xdotool clicks the icon and picks menu items. On
// one 1280 × 800 monitor without a window manager the work area is the whole screen, so the
// panel's corner is (1280 − 372, 800 − 632).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { stat } from "node:fs/promises";
import path from "node:path";
import { after, before } from "node:test";
import {
  e2eTest,
  identifier,
  newProfile,
  program,
  programEnv,
  programProcesses,
  run,
  startDisplay,
  startPanel,
  visiblePanelWindows,
  waitFor,
} from "./lib/harness.mjs";
import * as tray from "./lib/tray.mjs";

const corner = { x: 908, y: 168, width: 360, height: 620 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let screen;
let trayer;
before(async () => {
  screen = await startDisplay();
  trayer = await tray.startTrayer(screen.display);
});
after(() => {
  trayer.stop();
  screen.stop();
});

const xdotool = (...args) => tray.xdotool(screen.display, ...args);
const trayIcon = () => tray.trayIcon(screen.display);
const clickIcon = (button) => tray.clickIcon(screen.display, button);
const pickMenuItem = (...keys) => tray.pickMenuItem(screen.display, ...keys);

async function panelGeometry(display = screen.display) {
  const [window] = await visiblePanelWindows(display);
  assert.ok(window, "the panel is visible");
  const lines = await tray.xdotool(display, "getwindowgeometry", "--shell", window);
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

  // A left click toggles, on the release.
  await xdotool("mousemove", "--window", await trayIcon(), "5", "5", "mousedown", "1");
  await sleep(800);
  assert.equal((await visiblePanelWindows(screen.display)).length, 1);
  await xdotool("mouseup", "1");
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

// The identifier's cache folder is the web view's cache base, which the first run makes; a
// start that finds no XDG_RUNTIME_DIR and so keeps its lock in a folder inside it still runs
// after that.
e2eTest("after a run with XDG_RUNTIME_DIR is quit, a start without it runs", async (state) => {
  state.display = screen.display;
  const profile = await newProfile("tray-no-runtime");
  const webCache = path.join(profile.home, ".cache", identifier);
  const startAndQuit = async (env, ready = async () => {}) => {
    const child = spawn(program, [], { env, stdio: ["ignore", "ignore", "inherit"] });
    let ended = null;
    child.on("exit", (code, signal) => (ended = { code, signal }));
    state.defer(() => ended === null && child.kill());
    // A start that fails ends before it shows anything.
    await waitFor(
      async () => ended !== null || (await visiblePanelWindows(screen.display)).length === 1,
      "the panel to show or the program to end",
    );
    assert.equal(ended, null, "the program runs");
    await ready();
    await pickMenuItem("Up");
    assert.deepEqual(await waitFor(() => ended, "the program to quit"), { code: 0, signal: null });
  };

  // The web view makes its cache folder some time after the panel shows.
  await startAndQuit(programEnv(profile, screen.display), () =>
    waitFor(() => stat(path.join(webCache, "web")).then((found) => found.isDirectory(), () => false), "the web view's cache folder"),
  );
  await startAndQuit(programEnv(profile, screen.display, { XDG_RUNTIME_DIR: undefined }));
});

// Twice the pixels: the work area is 1280 × 800 physical pixels at scale 2, so the margin is 24
// and the panel 720 × (800 − 48) physical pixels.
e2eTest("at scale 2 the panel is sized and placed in physical pixels", async (state) => {
  await startPanel(state, screen.display, "tray-scale", { env: { GDK_SCALE: "2" } });
  await shown();
  assert.deepEqual(await panelGeometry(), { x: 536, y: 24, width: 720, height: 752 });
});

e2eTest("without a tray the program starts, and its icon appears when a tray does", async (state) => {
  const bare = await startDisplay();
  state.defer(() => bare.stop());
  state.display = bare.display;
  const env = programEnv(await newProfile("tray-later"), bare.display);
  const child = spawn(program, [], { env, stdio: ["ignore", "ignore", "inherit"] });
  state.defer(() => child.exitCode === null && child.signalCode === null && child.kill());
  await waitFor(async () => (await visiblePanelWindows(bare.display)).length === 1, "the panel to show");
  assert.equal(child.exitCode, null);

  const lateTray = spawn("trayer", ["--edge", "top", "--align", "left"], {
    env: { ...process.env, DISPLAY: bare.display },
    stdio: ["ignore", "ignore", "ignore"],
  });
  state.defer(() => lateTray.kill());
  await tray.trayIcon(bare.display);
});

// When a window is mapped, the X server fills it with its background at once and the program
// draws into it a little later. With the program stopped, the test maps the hidden panel itself,
// so that the screen holds only what the server put up: it must be the panel's last picture.
e2eTest("the panel shown again starts with its last picture, not a blank window", async (state) => {
  const { driver } = await startPanel(state, screen.display, "tray-last-picture");
  await shown();
  const [window] = await visiblePanelWindows(screen.display);
  const [pid, ...others] = await programProcesses();
  assert.deepEqual(others, []);
  // Two colours over the whole page, one a half: a picture the page cannot change meanwhile,
  // whose halves show that it stands where it was.
  const top = 0x12a4c8;
  const bottom = 0xc83c12;
  await driver.executeScript(
    `const cover = document.createElement("div");
     cover.style.cssText = "position: fixed; inset: 0; z-index: 2147483647;" +
       "background: linear-gradient(rgb(18, 164, 200) 50%, rgb(200, 60, 18) 50%)";
     document.body.append(cover);`,
  );
  const covered = (picture) => {
    const { width, height, pixelAt } = picture;
    const points = [
      [4, 4, top], [width - 5, height / 2 - 5, top],
      [4, height / 2 + 4, bottom], [width - 5, height - 5, bottom],
    ];
    return points.map(([x, y, colour]) => pixelAt(x, Math.floor(y)) === colour).every(Boolean);
  };
  const picture = () => tray.windowPicture(screen.display, window);
  await waitFor(async () => covered(await picture()), "the cover to be drawn");
  await clickIcon(1);
  await hidden();

  process.kill(pid, "SIGSTOP");
  let mapped;
  try {
    await xdotool("windowmap", "--sync", window);
    mapped = await picture();
    await xdotool("windowunmap", "--sync", window);
  } finally {
    process.kill(pid, "SIGCONT");
  }

  // The program takes no notice of what the test did: the next click shows the panel. Shown, it
  // can also be photographed by the driver should the test fail.
  await clickIcon(1);
  await shown();
  assert.ok(covered(mapped), "the window shows the panel's last picture as soon as it is mapped");
  await waitFor(async () => covered(await picture()), "the panel to be drawn");
});
