// Runs `npm ci` in ui/ unless node_modules already holds what package-lock.json names, so that
// several build folders sharing this work tree do not reinstall (and so delete) it in turn.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const ui = dirname(dirname(fileURLToPath(import.meta.url)));
const lockFolder = join(ui, "node_modules.lock");

function readJson(path) {
  return JSON.parse(readFileSync(path, "utf8"));
}

// npm records what it installed in node_modules/.package-lock.json; platform-specific optional
// packages of other systems are in the lock file but never installed.
function installed() {
  try {
    const wanted = readJson(join(ui, "package-lock.json")).packages;
    const present = readJson(join(ui, "node_modules", ".package-lock.json")).packages;
    const same = (a, b) => a.version === b.version && a.integrity === b.integrity;
    for (const [path, entry] of Object.entries(present)) {
      if (!wanted[path] || !same(wanted[path], entry)) return false;
    }
    for (const [path, entry] of Object.entries(wanted)) {
      if (path !== "" && !entry.optional && !present[path]) return false;
    }
    return true;
  } catch {
    return false;
  }
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return error.code === "EPERM";
  }
}

function takeLock() {
  for (;;) {
    try {
      mkdirSync(lockFolder);
      writeFileSync(join(lockFolder, "pid"), String(process.pid));
      return;
    } catch (error) {
      if (error.code !== "EEXIST") throw error;
    }
    let owner = 0;
    try {
      owner = Number(readFileSync(join(lockFolder, "pid"), "utf8"));
    } catch {
      // Its owner is between creating the folder and writing its id.
    }
    if (owner && !alive(owner)) {
      rmSync(lockFolder, { recursive: true, force: true });
      continue;
    }
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 500);
  }
}

if (!installed()) {
  takeLock();
  try {
    if (!installed()) {
      execFileSync("npm", ["ci", "--no-audit", "--no-fund"], { cwd: ui, stdio: "inherit" });
    }
  } finally {
    rmSync(lockFolder, { recursive: true, force: true });
  }
}
