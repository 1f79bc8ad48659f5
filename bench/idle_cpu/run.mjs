// Runs the program and the bare web view window of bench/shell_startup side by side on one
// display, each on a fresh profile, with a tray and the fake Core answering, and measures what
// each whole process tree (main, web and network processes) costs while nobody uses it: CPU time
// (utime + stime from /proc) and wake-ups, over one phase with the panel hidden and one with both
// windows shown and left alone. The bare window stays shown throughout: its figure is the
// yardstick of both phases. Prints each process, the threads that woke most, and the ratios.
// A wake-up is a voluntary context switch of a thread (it slept, so it woke again), from
// /proc/<pid>/task/<tid>/status: unlike the times a thread was put on a CPU, it does not grow
// when a loaded machine preempts a thread. Threads that end within a phase take theirs along.
import { spawn } from "node:child_process";
import { mkdir, mkdtemp, readdir, readFile, readlink, realpath } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { startFakeCore } from "../../tests/e2e/lib/fakeCore.mjs";
import { processTable, startDisplay, statFields, waitFor } from "../../tests/e2e/lib/processes.mjs";
import { clickIcon, startTrayer, xdotool } from "../../tests/e2e/lib/tray.mjs";

const seconds = Number(process.env.PALVANE_BENCH_SECONDS ?? 60);
const rounds = Number(process.env.PALVANE_BENCH_ROUNDS ?? 1);
const ticksPerSecond = 100;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const loadAverage = async () => (await readFile("/proc/loadavg", "utf8")).split(" ").slice(0, 3).join(" ");

async function readOr(file, fallback) {
  try {
    return await readFile(file, "utf8");
  } catch {
    return fallback;
  }
}

async function descendants(root) {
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
  return [...tree];
}

// For each process of the tree: its CPU ticks (threads that ended included) and, per live
// thread, its name, how often it woke and its time on a CPU (schedstat, in nanoseconds).
async function sample(root) {
  const processes = new Map();
  for (const pid of await descendants(root)) {
    const stat = await readOr(`/proc/${pid}/stat`, null);
    if (!stat) continue;
    const fields = statFields(stat);
    const name = (await readOr(`/proc/${pid}/comm`, "?\n")).trim();
    const threads = new Map();
    for (const tid of await readdir(`/proc/${pid}/task`).catch(() => [])) {
      const status = await readOr(`/proc/${pid}/task/${tid}/status`, null);
      const switches = status && /^voluntary_ctxt_switches:\s+(\d+)/m.exec(status);
      if (!switches) continue;
      // The main thread apart from the threads that carry the process's name by default.
      const comm = tid === String(pid) ? "main" : (await readOr(`/proc/${pid}/task/${tid}/comm`, "?\n")).trim();
      const schedstat = await readOr(`/proc/${pid}/task/${tid}/schedstat`, "0");
      threads.set(tid, { comm, runs: Number(switches[1]), ns: Number(schedstat.split(" ")[0]) });
    }
    processes.set(pid, { name, ticks: Number(fields[11]) + Number(fields[12]), threads });
  }
  return processes;
}

// What happened between two samples, per process: CPU seconds and wake-ups, both per minute,
// and the threads by name. A process or thread that started meanwhile counts from zero.
function difference(before, after, elapsedSeconds) {
  const perMinute = 60 / elapsedSeconds;
  const result = [];
  for (const [pid, now] of after) {
    const then = before.get(pid);
    // Threads of one name together: a pool's threads all have the same.
    const byName = new Map();
    for (const [tid, thread] of now.threads) {
      const earlier = then?.threads.get(tid);
      const named = byName.get(thread.comm) ?? { comm: thread.comm, count: 0, wakeups: 0, cpu: 0 };
      named.count += 1;
      named.wakeups += (thread.runs - (earlier?.runs ?? 0)) * perMinute;
      named.cpu += ((thread.ns - (earlier?.ns ?? 0)) / 1e9) * perMinute;
      byName.set(thread.comm, named);
    }
    const threads = [...byName.values()];
    result.push({
      pid,
      name: now.name,
      cpu: ((now.ticks - (then?.ticks ?? 0)) / ticksPerSecond) * perMinute,
      wakeups: threads.reduce((sum, thread) => sum + thread.wakeups, 0),
      threads,
    });
  }
  return result;
}

const total = (processes, key) => processes.reduce((sum, process_) => sum + process_[key], 0);

async function profileEnv(display, name) {
  const root = await mkdtemp(path.join(tmpdir(), `palvane-idle-${name}-`));
  const runtime = path.join(root, "runtime");
  await mkdir(runtime, { mode: 0o700 });
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: root,
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: path.join(root, "data"),
    XDG_CACHE_HOME: path.join(root, "cache"),
    XDG_CONFIG_HOME: path.join(root, "config"),
    NO_AT_BRIDGE: "1",
  };
  delete env.SystemRoot;
  delete env.WAYLAND_DISPLAY;
  return env;
}

async function exePid(binary) {
  const target = await realpath(binary);
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    if ((await readlink(`/proc/${entry}/exe`).catch(() => "")) === target) return Number(entry);
  }
  return 0;
}

// The program's panel by its title: its tray icon is a visible window of the same process.
const visibleWindows = (display, pid, title) =>
  xdotool(display, "search", "--all", "--onlyvisible", "--pid", String(pid), ...(title ? ["--name", title] : []));

// Out of both windows, so that neither sees the pointer move.
const parkPointer = (display) => xdotool(display, "mousemove", "640", "80");

async function setPanel(display, { pid, title }, visible) {
  const panelShown = async () => (await visibleWindows(display, pid, title)).length > 0;
  if ((await panelShown()) !== visible) {
    await clickIcon(display, 1);
  }
  await parkPointer(display);
  await waitFor(async () => (await panelShown()) === visible, "the panel");
}

async function measurePhase(trees, core, settleMs) {
  await sleep(settleMs);
  const requestsBefore = (await core.requests()).length;
  const before = await Promise.all(trees.map((tree) => sample(tree.pid)));
  const started = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = await Promise.all(trees.map((tree) => sample(tree.pid)));
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  const requests = (((await core.requests()).length - requestsBefore) * 60) / elapsed;
  return { requests, trees: trees.map((_, index) => difference(before[index], after[index], elapsed)) };
}

// The five threads (or pools) with the most of `value`, at least `least` each, as "name ×count value".
function topThreads(threads, value, least, digits) {
  return [...threads]
    .sort((a, b) => value(b) - value(a))
    .filter((thread) => value(thread) >= least)
    .slice(0, 5)
    .map((thread) => `${thread.comm}${thread.count > 1 ? ` ×${thread.count}` : ""} ${value(thread).toFixed(digits)}`)
    .join(", ");
}

function printPhase(title, phase, labels) {
  console.log(`${title} (requests to the Core ${phase.requests.toFixed(1)}/min)`);
  phase.trees.forEach((processes, index) => {
    console.log(
      `  ${labels[index].padEnd(18)} CPU ${total(processes, "cpu").toFixed(2).padStart(5)} s/min   ` +
        `wake-ups ${total(processes, "wakeups").toFixed(0).padStart(6)}/min`,
    );
    for (const process_ of processes) {
      const busiest = topThreads(process_.threads, (thread) => thread.wakeups, 1, 0);
      const hungriest = topThreads(process_.threads, (thread) => thread.cpu, 0.005, 3);
      console.log(
        `    ${process_.name.padEnd(16)} CPU ${process_.cpu.toFixed(2).padStart(5)} s/min   ` +
          `wake-ups ${process_.wakeups.toFixed(0).padStart(6)}/min   ${busiest}`,
      );
      if (hungriest) console.log(`${"".padEnd(22)}CPU s/min by thread: ${hungriest}`);
    }
  });
}

const candidates = [
  { label: "palvane-companion", binary: process.env.PALVANE_COMPANION, title: "^Palvane Companion$" },
  { label: "bare web view", binary: process.env.PALVANE_BARE_WEBVIEW },
];
const labels = candidates.map((candidate) => candidate.label);
const screen = await startDisplay();
const trayer = await startTrayer(screen.display);
const core = await startFakeCore();
const summary = { hidden: [], shown: [] };
const loads = [await loadAverage()];
for (let round = 1; round <= rounds; round++) {
  const trees = [];
  for (const candidate of candidates) {
    const env = await profileEnv(screen.display, candidate.label.replace(/\W+/g, "-"));
    const child = spawn(candidate.binary, [], { env, stdio: ["ignore", "ignore", "inherit"] });
    trees.push({ child, pid: child.pid, title: candidate.title });
  }
  for (const tree of trees) {
    await waitFor(async () => (await visibleWindows(screen.display, tree.pid, tree.title)).length > 0, "a window", { timeout: 60000 });
  }
  // Off the tray, which is at the top left where the bare window maps.
  for (const window of await visibleWindows(screen.display, trees[1].pid)) {
    await xdotool(screen.display, "windowmove", window, "240", "160");
  }
  await parkPointer(screen.display);
  // Start-up is over well before this; only the page's own timers run from here.
  await setPanel(screen.display, trees[0], false);
  const hidden = await measurePhase(trees, core, 10000);
  await setPanel(screen.display, trees[0], true);
  const shown = await measurePhase(trees, core, 3000);
  const stayedShown = (await visibleWindows(screen.display, trees[0].pid, trees[0].title)).length > 0;
  loads.push(await loadAverage());
  console.log(`round ${round} of ${rounds}, ${seconds} s a phase, load average ${loads.at(-1)}`);
  printPhase("panel hidden, bare window shown", hidden, labels);
  printPhase(`both shown${stayedShown ? "" : " (the panel hid itself meanwhile)"}`, shown, labels);
  summary.hidden.push(hidden.trees.map((tree) => total(tree, "cpu")));
  summary.shown.push(shown.trees.map((tree) => total(tree, "cpu")));
  for (const { child } of trees) child.kill();
  for (const candidate of candidates) {
    await waitFor(async () => !(await exePid(candidate.binary)), "the windows to end");
  }
}
await core.stop();
trayer.stop();
screen.stop();

const medianOf = (phase, index) => median(summary[phase].map((round) => round[index]));
const [hiddenProgram, hiddenBare] = [0, 1].map((index) => medianOf("hidden", index));
const [shownProgram, shownBare] = [0, 1].map((index) => medianOf("shown", index));
console.log(`medians of ${rounds} round(s), CPU s/min of each tree; load average ${loads.join(" → ")}`);
console.log(`  panel hidden: program ${hiddenProgram.toFixed(2)}, bare window (shown) ${hiddenBare.toFixed(2)}`);
console.log(`  both shown:   program ${shownProgram.toFixed(2)}, bare window ${shownBare.toFixed(2)}`);
console.log(`ratio hidden program / shown bare window ${(hiddenProgram / hiddenBare).toFixed(2)}`);
console.log(`ratio shown program / shown bare window  ${(shownProgram / shownBare).toFixed(2)}`);
