// The notification area: trayer is the tray, xdotool finds and clicks the program's icon in it
// and picks items of its menu.
import { spawn } from "node:child_process";
import { run, waitFor } from "./harness.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function xdotool(display, ...args) {
  const result = await run("xdotool", args, { env: { ...process.env, DISPLAY: display } });
  return result.stdout.split("\n").filter(Boolean);
}

// At the top: the panel fills the bottom-right corner and would lie over a tray there.
export async function startTrayer(display) {
  const trayer = spawn("trayer", ["--edge", "top", "--align", "left", "--widthtype", "request", "--height", "24"], {
    env: { ...process.env, DISPLAY: display },
    stdio: ["ignore", "ignore", "inherit"],
  });
  await waitFor(async () => (await xdotool(display, "search", "--name", "^panel$")).length > 0, "trayer");
  return { stop: () => trayer.kill() };
}

export const trayIcon = (display) =>
  waitFor(async () => (await xdotool(display, "search", "--classname", "^palvane$"))[0], "the tray icon");

export async function clickIcon(display, button) {
  await xdotool(display, "mousemove", "--window", await trayIcon(display), "5", "5", "click", String(button));
}

// Opens the menu and picks an item by its place: GTK selects the first item on Down, the last on Up.
export async function pickMenuItem(display, ...keys) {
  await clickIcon(display, 3);
  await sleep(500);
  await xdotool(display, "key", ...keys, "Return");
}
