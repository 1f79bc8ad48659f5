// Starts the program and the bare web view window in turn through WebKitWebDriver, each on a fresh
// profile, and measures for each start: the time from the process's start to the end of the
// page's first script (the page has one module script, which has run when DOMContentLoaded
// begins), and the memory of the process and all its descendants (the web and network processes)
// two seconds after load. Prints medians and the ratios program / bare window.
import { spawn } from "node:child_process";
import { mkdir, mkdtemp, readdir, readFile, readlink, realpath } from "node:fs/promises";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { startDisplay } from "../../tests/e2e/lib/processes.mjs";
import { Builder } from "../../tests/e2e/node_modules/selenium-webdriver/index.js";

const rounds = Number(process.env.PALVANE_BENCH_ROUNDS ?? 5);
const candidates = [
  { label: "palvane-companion", binary: process.env.PALVANE_COMPANION, name: "dev.brenvik.palvane-companion" },
  { label: "bare web view", binary: process.env.PALVANE_BARE_WEBVIEW, name: "palvane-bare-webview" },
];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForPort(port) {
  for (;;) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1");
      socket.on("connect", () => (socket.destroy(), resolve(true)));
      socket.on("error", () => resolve(false));
    });
    if (open) return;
    await sleep(20);
  }
}

// All processes as {pid, ppid}, from /proc.
async function processTable() {
  const table = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      table.push({ pid: Number(entry), ppid: Number(fields[1]), starttime: Number(fields[19]) });
    } catch {
      // ended meanwhile
    }
  }
  return table;
}

async function findProcess(binary) {
  const target = await realpath(binary);
  for (const { pid, starttime } of await processTable()) {
    try {
      if ((await readlink(`/proc/${pid}/exe`)) === target) return { pid, starttime };
    } catch {
      // a zombie or gone
    }
  }
  return null;
}

// Resident and proportional set sizes of the process and its descendants, in KiB.
async function treeMemory(root) {
  const table = await processTable();
  const tree = new Set([root]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const { pid, ppid } of table) {
      if (tree.has(ppid) && !tree.has(pid)) {
        tree.add(pid);
        grown = true;
      }
    }
  }
  let rss = 0;
  let pss = 0;
  for (const pid of tree) {
    try {
      const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // ended meanwhile
    }
  }
  return { rss, pss, processes: tree.size };
}

// Wall-clock milliseconds at which a process started: its start in boot-time clock ticks, moved
// onto the wall clock through the current offset between the two clocks.
async function startedAt(starttime) {
  const uptime = Number((await readFile("/proc/uptime", "utf8")).split(" ")[0]);
  const bootWall = Date.now() - uptime * 1000;
  return bootWall + (starttime * 1000) / 100;
}

async function measure(candidate, display) {
  const profile = await mkdtemp(path.join(tmpdir(), "palvane-bench-"));
  const runtime = path.join(profile, "runtime");
  await mkdir(runtime, { mode: 0o700 });
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: profile,
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: path.join(profile, "data"),
    XDG_CACHE_HOME: path.join(profile, "cache"),
    NO_AT_BRIDGE: "1",
  };
  const port = await freePort();
  const webdriver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
  await waitForPort(port);
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: candidate.name,
      "webkitgtk:browserOptions": { binary: candidate.binary, args: ["--automation"] },
    })
    .build();
  let loaded;
  for (;;) {
    loaded = await driver.executeScript(`
      const [entry] = performance.getEntriesByType("navigation");
      return entry && entry.domContentLoadedEventStart > 0
        ? performance.timeOrigin + entry.domContentLoadedEventStart : 0;`);
    if (loaded) break;
    await sleep(20);
  }
  const process_ = await findProcess(candidate.binary);
  const firstScriptMs = loaded - (await startedAt(process_.starttime));
  await sleep(2000);
  const memory = await treeMemory(process_.pid);
  await driver.quit().catch(() => {});
  webdriver.kill();
  for (let i = 0; i < 200 && (await findProcess(candidate.binary)); i++) await sleep(25);
  return { firstScriptMs, ...memory };
}

const screen = await startDisplay();
const results = new Map(candidates.map((candidate) => [candidate.label, []]));
for (let round = 0; round < rounds + 1; round++) {
  for (const candidate of candidates) {
    const result = await measure(candidate, screen.display);
    // The first round warms the disk cache for both; it is not counted.
    if (round > 0) results.get(candidate.label).push(result);
  }
}
screen.stop();

const summary = candidates.map(({ label }) => {
  const runs = results.get(label);
  return {
    label,
    firstScriptMs: median(runs.map((r) => r.firstScriptMs)),
    rssMiB: median(runs.map((r) => r.rss)) / 1024,
    pssMiB: median(runs.map((r) => r.pss)) / 1024,
    processes: median(runs.map((r) => r.processes)),
  };
});
console.log(`medians of ${rounds} starts each (after one warm-up start), clocks to about 10 ms:`);
for (const s of summary) {
  console.log(
    `  ${s.label.padEnd(18)} first script ${s.firstScriptMs.toFixed(0).padStart(5)} ms   ` +
      `RSS ${s.rssMiB.toFixed(1).padStart(7)} MiB   PSS ${s.pssMiB.toFixed(1).padStart(7)} MiB   ` +
      `(${s.processes} processes)`,
  );
}
const [companion, bare] = summary;
console.log(`ratio program / bare window: start to first script ${(companion.firstScriptMs / bare.firstScriptMs).toFixed(2)}`);
console.log(`ratio program / bare window: resident memory ${(companion.rssMiB / bare.rssMiB).toFixed(2)} (PSS ${(companion.pssMiB / bare.pssMiB).toFixed(2)})`);
