// The notification area: trayer is the tray, xdotool finds and clicks the program's icon in it
// and picks items of its menu.
import { spawn } from "node:child_process";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { run, waitFor } from "./processes.mjs";

// A search walks the window tree one request at a time, and xdotool ends at the first window
// that another program destroyed meanwhile, with an X error and nothing found: such a walk tells
// nothing, and is made again. Other commands give what they printed, nothing for a window gone.
export async function xdotool(display, ...args) {
  for (let walks = 1; ; walks++) {
    const result = await run("xdotool", args, { env: { ...process.env, DISPLAY: display } });
    const brokenWalk = args[0] === "search" && result.stderr.includes("X Error of failed request");
    if (!brokenWalk) {
      return result.stdout.split("\n").filter(Boolean);
    }
    if (walks === 50) {
      throw new Error(`xdotool ${args.join(" ")}: the window tree changed under 50 walks in a row`);
    }
  }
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

// The program's menus that are shown now (its tray icon's tooltip is a window of its class too).
async function visibleMenus(display) {
  const windows = await xdotool(display, "search", "--onlyvisible", "--classname", "^palvane-companion$");
  const types = await Promise.all(
    windows.map((window) => run("xprop", ["-id", window, "_NET_WM_WINDOW_TYPE"], { env: { ...process.env, DISPLAY: display } })),
  );
  return windows.filter((_, index) => types[index].stdout.includes("_NET_WM_WINDOW_TYPE_POPUP_MENU"));
}

// Opens the menu and picks an item by its place: GTK selects the first item on Down, the last on Up.
// GTK takes the keyboard as it maps the menu, so the keys wait for the map, and a menu picked just
// before must be gone first.
export async function pickMenuItem(display, ...keys) {
  await waitFor(async () => (await visibleMenus(display)).length === 0, "no menu shown");
  await clickIcon(display, 3);
  await waitFor(async () => (await visibleMenus(display)).length > 0, "the menu");
  await xdotool(display, "key", ...keys, "Return");
}

// What the X server holds in a window now, read with xwd: pixelAt(x, y) gives 0xRRGGBB.
// Only the format Xvfb's 24-bit screen gives is read: ZPixmap with 32 bits a pixel.
export async function windowPicture(display, window) {
  const folder = await mkdtemp(path.join(tmpdir(), "palvane-xwd-"));
  const file = path.join(folder, "window.xwd");
  try {
    const result = await run("xwd", ["-silent", "-id", window, "-display", display, "-out", file]);
    if (result.code !== 0) {
      throw new Error(`xwd failed: ${result.stderr}`);
    }
    const bytes = await readFile(file);
    const field = (index) => bytes.readUInt32BE(index * 4);
    const [headerSize, format, width, height, byteOrder, bitsPerPixel, bytesPerLine, colours] = [
      field(0), field(2), field(4), field(5), field(7), field(11), field(12), field(19),
    ];
    if (format !== 2 || bitsPerPixel !== 32) {
      throw new Error(`xwd gave format ${format} with ${bitsPerPixel} bits a pixel`);
    }
    const data = headerSize + colours * 12;
    const pixelAt = (x, y) => {
      const at = data + y * bytesPerLine + x * 4;
      return (byteOrder === 0 ? bytes.readUInt32LE(at) : bytes.readUInt32BE(at)) & 0xffffff;
    };
    return { width, height, pixelAt };
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}
