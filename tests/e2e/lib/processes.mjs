// Waiting, child processes and the display: what the end-to-end tests and the benchmarks share.
// Nothing here reads the environment the tests are handed, so a benchmark can import it.
import { spawn } from "node:child_process";
import { readdir, readFile } from "node:fs/promises";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls until `check` gives something truthy; the limit only ends the wait.
export async function waitFor(check, what, { timeout = 15000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) {
      return value;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}`);
    }
    await sleep(interval);
  }
}

// The fields of /proc/<pid>/stat after the command name, which may hold spaces: state, ppid, …
export function statFields(text) {
  return text.slice(text.lastIndexOf(")") + 2).split(" ");
}

// Every process as {pid, ppid, state} at one moment.
export async function processTable() {
  const table = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      const [state, ppid] = statFields(await readFile(`/proc/${entry}/stat`, "utf8"));
      table.push({ pid: Number(entry), ppid: Number(ppid), state });
    } catch {
      // gone meanwhile
    }
  }
  return table;
}

// The minor page faults of the children a process has waited for (cminflt in proc(5)): it grows
// when a child ends and is reaped, which leaves no other trace in /proc.
export async function reapedChildFaults(pid) {
  return Number(statFields(await readFile(`/proc/${pid}/stat`, "utf8"))[8]);
}

// Runs a program to its end, without a shell in between.
export function run(command, args, { env = process.env, timeout = 20000 } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (chunk) => (stdout += chunk));
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill("SIGKILL"), timeout);
    child.on("error", reject);
    child.on("close", (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stdout, stderr });
    });
  });
}

// Xvfb chooses a free display number itself and tells it on descriptor 3. Without -noreset it
// starts over each time its last client leaves, as between two tests of a file, and compiles its
// keymap again, just as the next test's program connects.
export async function startDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "inherit", "pipe"],
  });
  let text = "";
  const number = await new Promise((resolve, reject) => {
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) {
        resolve(text.trim());
      }
    });
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  return { display: `:${number}`, stop: () => xvfb.kill() };
}
