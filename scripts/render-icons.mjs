#!/usr/bin/env node
// Renders the committed pictures from their SVG masters in icons/source/: the application icons,
// the page's mark and its cloud backdrop. Run it by hand after changing a master and commit what
// it writes; the build only uses the results. Needs node and rsvg-convert (Debian librsvg2-bin).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const source = (name) => join(root, "icons", "source", name);
const work = mkdtempSync(join(tmpdir(), "palvane-icons-"));

// Heavier lines and a single cube stay legible where the full mark would blur.
const markFor = (pixels) => source(pixels <= 24 ? "mark-small.svg" : "mark.svg");

function render(svg, width, height = width) {
  const output = join(work, `${width}x${height}-${svg.endsWith("small.svg") ? "small" : "full"}.png`);
  execFileSync("rsvg-convert", ["--width", String(width), "--height", String(height), "--output", output, svg]);
  return readFileSync(output);
}

const mark = (pixels) => render(markFor(pixels), pixels);

// Windows icon: one 32-bit PNG with alpha per size.
function ico(sizes) {
  const images = sizes.map((pixels) => ({ pixels, png: mark(pixels) }));
  const header = Buffer.alloc(6 + 16 * images.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(images.length, 4);
  let offset = header.length;
  images.forEach(({ pixels, png }, index) => {
    const entry = 6 + 16 * index;
    header.writeUInt8(pixels >= 256 ? 0 : pixels, entry);
    header.writeUInt8(pixels >= 256 ? 0 : pixels, entry + 1);
    header.writeUInt8(0, entry + 2);
    header.writeUInt8(0, entry + 3);
    header.writeUInt16LE(1, entry + 4);
    header.writeUInt16LE(32, entry + 6);
    header.writeUInt32LE(png.length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += png.length;
  });
  return Buffer.concat([header, ...images.map(({ png }) => png)]);
}

// Apple icon: PNG elements by type code.
function icns(elements) {
  const parts = elements.map(([type, pixels]) => {
    const png = mark(pixels);
    const head = Buffer.alloc(8);
    head.write(type, 0, "ascii");
    head.writeUInt32BE(png.length + 8, 4);
    return Buffer.concat([head, png]);
  });
  const head = Buffer.alloc(8);
  head.write("icns", 0, "ascii");
  head.writeUInt32BE(8 + parts.reduce((sum, part) => sum + part.length, 0), 4);
  return Buffer.concat([head, ...parts]);
}

const outputs = [
  ["icons/32x32.png", () => mark(32)],
  ["icons/128x128.png", () => mark(128)],
  ["icons/128x128@2x.png", () => mark(256)],
  ["icons/icon.ico", () => ico([16, 24, 32, 48, 64, 256])],
  [
    "icons/icon.icns",
    () =>
      icns([
        ["icp4", 16], ["ic11", 32], ["icp5", 32], ["ic12", 64], ["icp6", 64], ["ic07", 128],
        ["ic13", 256], ["ic08", 256], ["ic14", 512], ["ic09", 512], ["ic10", 1024],
      ]),
  ],
  ["ui/src/assets/palvane-mark.png", () => mark(128)],
  ["ui/public/clouds.png", () => render(source("clouds.svg"), 1024, 1536)],
];

try {
  for (const [path, make] of outputs) {
    const bytes = make();
    writeFileSync(join(root, path), bytes);
    console.log(`${path}: ${bytes.length} bytes`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
