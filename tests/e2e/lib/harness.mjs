// What the end-to-end tests share: a display, a fresh user for each run of the program, the
// WebKitWebDriver that starts and drives it, and a screenshot when a test fails.
import { spawn } from "node:child_process";
import { accessSync, constants } from "node:fs";
import { mkdir, mkdtemp, readFile, readdir, readlink, realpath, writeFile } from "node:fs/promises";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { Builder } from "selenium-webdriver";

import { reapedChildFaults, run, startDisplay, waitFor } from "./processes.mjs";
import { xdotool } from "./tray.mjs";

export { run, startDisplay, waitFor };

export const identifier = "dev.brenvik.palvane-companion";
// WebKitWebDriver matches browserName against the name the program gives its automation session.
export const automationName = identifier;
export const panelTitle = "Palvane Companion";

export function required(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set; run the end-to-end tests through ctest -L e2e`);
  }
  return value;
}

export const program = required("PALVANE_COMPANION");
export const closeWindowTool = required("PALVANE_CLOSE_WINDOW");
export const outputFolder = required("PALVANE_E2E_OUTPUT");


// A user of its own for each test: home, a private runtime folder and a data folder.
export async function newProfile(name) {
  const root = await mkdtemp(path.join(tmpdir(), `palvane-e2e-${name}-`));
  const profile = {
    root,
    home: path.join(root, "home"),
    runtime: path.join(root, "runtime"),
    data: path.join(root, "data"),
    toolsLog: path.join(root, "tools.log"),
  };
  await mkdir(profile.home, { recursive: true });
  await mkdir(profile.runtime, { recursive: true, mode: 0o700 });
  await mkdir(profile.data, { recursive: true });
  return profile;
}

// The calls of one tool stand-in that the profile's tools log holds so far, in order, each as
// {tool, arguments, …}. Other tools appear there too: the page asks for the Core's update status
// at load, which queries PowerShell.
export async function toolCalls(profile, tool) {
  let text;
  try {
    text = await readFile(profile.toolsLog, "utf8");
  } catch {
    return [];
  }
  return text
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line))
    .filter((call) => call.tool === tool);
}

// The program's environment for a profile on a display; `extra` adds or (with undefined) removes.
export function programEnv(profile, display, extra = {}) {
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: profile.home,
    XDG_RUNTIME_DIR: profile.runtime,
    XDG_DATA_HOME: profile.data,
    XDG_CACHE_HOME: path.join(profile.home, ".cache"),
    XDG_CONFIG_HOME: path.join(profile.home, ".config"),
    PALVANE_TOOLS_LOG: profile.toolsLog,
    NO_AT_BRIDGE: "1",
  };
  delete env.SystemRoot;
  delete env.WAYLAND_DISPLAY;
  for (const [name, value] of Object.entries(extra)) {
    if (value === undefined) {
      delete env[name];
    } else {
      env[name] = value;
    }
  }
  return env;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Whether anything accepts a connection on the port at 127.0.0.1.
export function connects(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1");
    socket.on("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.on("error", () => resolve(false));
  });
}

// Found on the tests' own search path: a program's may hold only folders of a world of its own.
const driverProgram = (() => {
  for (const folder of (process.env.PATH ?? "").split(":").filter(Boolean)) {
    const candidate = path.join(folder, "WebKitWebDriver");
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error("WebKitWebDriver is not on the search path");
})();

// WebKitWebDriver starts the program with its own environment, so it gets the program's.
export async function startDriver(env) {
  const port = await freePort();
  const child = spawn(driverProgram, [`--port=${port}`], { env, stdio: ["ignore", "ignore", "inherit"] });
  await waitFor(() => connects(port), "WebKitWebDriver to listen");
  return { url: `http://127.0.0.1:${port}`, pid: child.pid, stop: () => child.kill() };
}

const sessionLimitMs = 60000;

// WebKitWebDriver waits minutes for a program that ended before its session began (a crash, or a
// second instance that handed over): the wait ends as soon as the driver has reaped its child.
// Watched through the driver's own count, not a scan for the child: a quick hand-over is reaped
// before any scan could see it.
async function whileProgramStarts(driven, binary, session, reapedBefore) {
  let begun = false;
  const ended = (async () => {
    const deadline = Date.now() + sessionLimitMs;
    while (!begun) {
      if ((await reapedChildFaults(driven.pid)) > reapedBefore) {
        throw new Error(`${path.basename(binary)} ended before its automation session began`);
      }
      if (Date.now() > deadline) {
        throw new Error(`no automation session began within ${sessionLimitMs / 1000} s`);
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })();
  try {
    return await Promise.race([session, ended]);
  } finally {
    begun = true;
  }
}

// Starts the program (or the given binary) with --automation through the driver that
// startDriver gave and waits for its page.
export async function openPanel(driven, args = [], binary = program) {
  const reapedBefore = await reapedChildFaults(driven.pid);
  const session = new Builder()
    .usingServer(driven.url)
    .withCapabilities({
      browserName: automationName,
      "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
    })
    .build();
  const driver = await whileProgramStarts(driven, binary, session, reapedBefore);
  await waitForOwnPage(driver);
  return driver;
}

export async function waitForOwnPage(driver) {
  await waitFor(
    () =>
      driver.executeScript(
        "return document.readyState === 'complete' && typeof window.__PALVANE__ === 'object'",
      ),
    "the panel's page",
  );
}

// One program run on a fresh profile (or the given one), ended when the test ends.
export async function startPanel(state, display, name, { args = [], profile, env: extra, binary } = {}) {
  state.display = display;
  profile ??= await newProfile(name);
  const env = programEnv(profile, display, extra);
  const driver = await startDriver(env);
  state.defer(() => driver.stop());
  state.driver = await openPanel(driver, args, binary);
  state.defer(() => closePanel(state.driver));
  return { driver: state.driver, profile, env };
}

// One display for every test of a file: its `display` is there once the file's tests begin.
export function displayForFile() {
  const screen = { display: "", stop: () => {} };
  before(async () => Object.assign(screen, await startDisplay()));
  after(() => screen.stop());
  return screen;
}

// Ends the session; the driver then ends the program.
export async function closePanel(driver) {
  try {
    await driver.quit();
  } catch {
    // The panel never closes its window on request, so the driver's goodbye can fail.
  }
  await waitFor(async () => (await programProcesses()).length === 0, "the program to end");
}

// Calls a command through the page's bridge: {ok, value} or {ok: false, error}.
export function invoke(driver, command, args = {}) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__PALVANE__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error }));`,
    command,
    args,
  );
}

// Posts straight to the native message handler, as a page without the bridge could.
export function postRaw(driver, message) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.palvane;
     if (!channel) { done({ ok: false, error: "no channel" }); return; }
     channel.postMessage(arguments[0]).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: error instanceof Error ? error.message : String(error) }));`,
    message,
  );
}

// Processes of the program (or of another executable) in this test's process namespace (zombies
// have no executable).
export async function programProcesses(executable = program) {
  const binary = await realpath(executable);
  const found = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      if ((await readlink(`/proc/${entry}/exe`)) === binary) {
        found.push(Number(entry));
      }
    } catch {
      // gone, or a zombie
    }
  }
  return found;
}

export const visiblePanelWindows = (display) => xdotool(display, "search", "--onlyvisible", "--name", `^${panelTitle}$`);

export const panelWindows = (display) => xdotool(display, "search", "--name", `^${panelTitle}$`);

// Every window of the program's on the display, mapped or not: its panel, menus and tray icon.
// A program that has ended keeps them until the X server has seen its connection close.
const programWindows = (display) => xdotool(display, "search", "--classname", "^palvane(-companion)?$");

// The page as a PNG, base64. The panel draws without GL compositing, and then WebKitWebDriver's
// screenshot waits for the page's next paint, which a still page never makes: until the picture
// is taken, each frame repaints a one-pixel spot from one transparent colour to another, which
// changes no pixel.
export async function pageScreenshot(driver) {
  await driver.executeScript(`
    const spot = document.createElement("div");
    spot.setAttribute("aria-hidden", "true");
    spot.style.cssText = "position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none";
    let odd = false;
    const repaint = () => {
      spot.style.backgroundColor = (odd = !odd) ? "rgba(0, 0, 0, 0)" : "rgba(255, 255, 255, 0)";
      window.__screenshotFrame = requestAnimationFrame(repaint);
    };
    window.__screenshotSpot = spot;
    document.documentElement.append(spot);
    repaint();`);
  try {
    return await driver.takeScreenshot();
  } finally {
    await driver.executeScript("cancelAnimationFrame(window.__screenshotFrame); window.__screenshotSpot.remove();");
  }
}

async function screenshot(name, state) {
  await mkdir(outputFolder, { recursive: true });
  const file = path.join(outputFolder, name.replace(/[^A-Za-z0-9._-]+/g, "_"));
  if (state.driver) {
    try {
      await writeFile(`${file}.png`, await pageScreenshot(state.driver), "base64");
      return;
    } catch {
      // no page to take: fall back to the whole screen
    }
  }
  if (state.display) {
    const shot = await run("xwd", ["-root", "-silent", "-display", state.display, "-out", `${file}.xwd`]);
    if (shot.code !== 0) {
      process.stderr.write(`no screenshot: ${shot.stderr}\n`);
    }
  }
}

// A test that leaves a screenshot in the output folder when it fails. The body receives a state
// object: it puts the driver (or at least the display) there as soon as there is one, and hands
// its clean-up to state.defer, which runs after the screenshot, last deferred first. The test
// ends once the display holds no window of the program.
export function e2eTest(name, body, { timeout = 120000 } = {}) {
  test(name, { timeout }, async (t) => {
    const cleanups = [];
    const state = { driver: null, display: null, defer: (cleanup) => cleanups.push(cleanup) };
    try {
      await body(state, t);
    } catch (error) {
      await screenshot(name, state);
      throw error;
    } finally {
      for (const cleanup of cleanups.reverse()) {
        await cleanup();
      }
      // The next test of the file counts the windows on the same display.
      if (state.display) {
        await waitFor(async () => (await programWindows(state.display)).length === 0, "the ended program's windows to go");
      }
    }
  });
}
