// Starts the program and the bare web view window in turn through WebKitWebDriver, each on a fresh
// profile, and measures for each start: the time from the process's start to the end of the
// page's first script (the page has one module script, which has run when DOMContentLoaded
// begins), and the memory of the process and all its descendants (the web and network processes)
// two seconds after load. Then, for the program only, the panel is hidden through its own
// hide_panel command and the tree's memory is read again after a while (PALVANE_BENCH_HIDDEN_SECONDS,
// 0 for none): a tray program spends most of its day hidden. Prints medians and the ratios
// program / bare window, and hidden / shown.
import { spawn } from "node:child_process";
import { mkdir, mkdtemp, readdir, readFile, readlink, realpath } from "node:fs/promises";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { startDisplay } from "../../tests/e2e/lib/processes.mjs";
import { Builder } from "../../tests/e2e/node_modules/selenium-webdriver/index.js";

const rounds = Number(process.env.PALVANE_BENCH_ROUNDS ?? 5);
const hiddenSeconds = Number(process.env.PALVANE_BENCH_HIDDEN_SECONDS ?? 60);
const candidates = [
  { label: "palvane-companion", binary: process.env.PALVANE_COMPANION, name: "dev.brenvik.palvane-companion", hides: true },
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

// The binary's process that `parent` started: the one before it may still be ending.
async function findProcess(binary, parent) {
  const target = await realpath(binary);
  for (const { pid, ppid, starttime } of await processTable()) {
    if (parent !== undefined && ppid !== parent) continue;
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
  const byProcess = {};
  for (const pid of tree) {
    try {
      const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8");
      const name = pid === root ? "main" : (await readFile(`/proc/${pid}/comm`, "utf8")).trim();
      const own = { rss: Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0), pss: Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0) };
      rss += own.rss;
      pss += own.pss;
      byProcess[name] = own;
    } catch {
      // ended meanwhile
    }
  }
  return { rss, pss, processes: tree.size, byProcess };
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
  const process_ = await findProcess(candidate.binary, webdriver.pid);
  const firstScriptMs = loaded - (await startedAt(process_.starttime));
  await sleep(2000);
  const memory = await treeMemory(process_.pid);
  let hidden;
  if (candidate.hides && hiddenSeconds > 0) {
    const result = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__PALVANE__.invoke("hide_panel", {}).then(() => done(""), (error) => done(String(error)));`,
    );
    if (result) throw new Error(`hide_panel failed: ${result}`);
    await sleep(hiddenSeconds * 1000);
    hidden = await treeMemory(process_.pid);
  }
  await driver.quit().catch(() => {});
  webdriver.kill();
  for (let i = 0; i < 200 && (await findProcess(candidate.binary)); i++) await sleep(25);
  // One that outlives its driver would share pages with, and so lower the PSS of, the next.
  for (let left; (left = await findProcess(candidate.binary)); await sleep(25)) {
    process.kill(left.pid, "SIGKILL");
  }
  return { firstScriptMs, ...memory, hidden };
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

const mib = (kib) => kib / 1024;
const summary = candidates.map(({ label, hides }) => {
  const runs = results.get(label);
  return {
    label,
    firstScriptMs: median(runs.map((r) => r.firstScriptMs)),
    rssMiB: mib(median(runs.map((r) => r.rss))),
    pssMiB: mib(median(runs.map((r) => r.pss))),
    processes: median(runs.map((r) => r.processes)),
    byProcess: Object.keys(runs[0].byProcess).map((name) => ({
      name,
      pssMiB: mib(median(runs.map((r) => r.byProcess[name]?.pss ?? 0))),
      rssMiB: mib(median(runs.map((r) => r.byProcess[name]?.rss ?? 0))),
    })),
    hidden: hides && hiddenSeconds > 0
      ? { rssMiB: mib(median(runs.map((r) => r.hidden.rss))), pssMiB: mib(median(runs.map((r) => r.hidden.pss))) }
      : null,
  };
});
const figures = (s) => `RSS ${s.rssMiB.toFixed(1).padStart(7)} MiB   PSS ${s.pssMiB.toFixed(1).padStart(7)} MiB`;
console.log(`medians of ${rounds} starts each (after one warm-up start), clocks to about 10 ms:`);
for (const s of summary) {
  console.log(
    `  ${s.label.padEnd(18)} first script ${s.firstScriptMs.toFixed(0).padStart(5)} ms   ` +
      `${figures(s)}   (${s.processes} processes)`,
  );
  console.log(`    PSS / RSS MiB by process: ${s.byProcess.map((p) => `${p.name} ${p.pssMiB.toFixed(1)} / ${p.rssMiB.toFixed(1)}`).join(", ")}`);
}
const [companion, bare] = summary;
const ratio = (a, b) => (a / b).toFixed(2);
console.log("ratios program / bare window:");
console.log(`  PSS after load         ${ratio(companion.pssMiB, bare.pssMiB)}`);
console.log(`  RSS after load         ${ratio(companion.rssMiB, bare.rssMiB)}`);
console.log(`  start to first script  ${ratio(companion.firstScriptMs, bare.firstScriptMs)}`);
if (companion.hidden) {
  console.log(`panel hidden ${hiddenSeconds} s after it was shown (medians):`);
  console.log(`  ${companion.label.padEnd(18)} hidden ${figures(companion.hidden)}`);
  console.log(`  ratio hidden / shown: PSS ${ratio(companion.hidden.pssMiB, companion.pssMiB)}, ` +
    `RSS ${ratio(companion.hidden.rssMiB, companion.rssMiB)}`);
}
