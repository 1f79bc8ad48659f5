// What the self-update runs share: the program installed as a copy in a folder of its own, a
// driver binary that writes down how that copy ended, the state of its files, and its processes.
import { createHash } from "node:crypto";
import { access, chmod, copyFile, mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { newProfile, program, programProcesses, required, startPanel, waitFor } from "./harness.mjs";

// The same program built to run as the next release, which the feed offers.
export const nextProgram = required("PALVANE_COMPANION_NEXT");
export const nextVersion = "0.2.2";
// The check's answer, as the page gets it, while the feed offers the next release to 0.2.1.
export const availableCheck = {
  json: '{"status":"available","current":"0.2.1","latest":"0.2.2","notes":null,"detail":"Companion v0.2.2 is available."}',
};

export const exists = (file) =>
  access(file).then(
    () => true,
    () => false,
  );

// The program copied into a folder of its own (a new one, or the given one), as an installation
// leaves it; never the build's binary. Its processes end with the test.
export async function installedCopy(state, folder) {
  if (!folder) {
    folder = await mkdtemp(path.join(tmpdir(), "palvane-e2e-copy-"));
    state.defer(() => rm(folder, { recursive: true, force: true }));
  }
  const executable = path.join(folder, "palvane-companion");
  await copyFile(program, executable);
  await chmod(executable, 0o755);
  state.defer(() => endCopies(executable));
  return { folder, executable, new: `${executable}.exe.new`, old: `${executable}.exe.old` };
}

// Processes whose executable is the copy's file as it is now.
async function copyProcesses(executable) {
  return (await exists(executable)) ? programProcesses(executable) : [];
}

async function endCopies(executable) {
  for (const pid of await copyProcesses(executable)) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // ended meanwhile
    }
  }
  await waitFor(async () => (await copyProcesses(executable)).length === 0, "the copies to end");
}

// The one process that runs the copy's executable now.
export async function runningCopy(executable) {
  const pids = await waitFor(async () => {
    const found = await copyProcesses(executable);
    return found.length === 1 && found;
  }, `one process of ${executable}`);
  return pids[0];
}

export async function commandLine(pid) {
  const text = await readFile(`/proc/${pid}/cmdline`, "utf8");
  return text.split("\0").slice(0, -1);
}

// A driver binary that runs the copy with its arguments and then writes down its exit code; it
// waits for the copy's end, not for its streams, which a successor holds on to.
export async function exitRecorder(copy, folder) {
  const binary = path.join(folder, "run-and-record");
  const record = path.join(folder, "exit-code");
  await writeFile(
    binary,
    `#!/bin/sh\n'${copy.executable}' "$@"\ncode=$?\necho "$code" >'${record}.part'\n/bin/mv '${record}.part' '${record}'\nexit "$code"\n`,
    { mode: 0o755 },
  );
  const ended = () => readFile(record, "utf8").then((text) => ({ code: Number(text) }), () => null);
  return { binary, ended, waitForEnd: () => waitFor(ended, "the copy's end", { timeout: 60000 }) };
}

// The copy (a new one unless given) started through the driver on a fresh profile, with the feed
// as its update feed: its page, its first process and what records its end.
export async function drivenCopy(state, display, feed, name, { copy } = {}) {
  copy ??= await installedCopy(state);
  const profile = await newProfile(name);
  const recorder = await exitRecorder(copy, profile.root);
  const { driver, env } = await startPanel(state, display, name, { profile, binary: recorder.binary, env: feed.env });
  return { copy, profile, recorder, driver, env, pid: await runningCopy(copy.executable) };
}

export const sha256 = async (file) => createHash("sha256").update(await readFile(file)).digest("hex");

// What the copy's executable is: its bytes, its inode and its mode, and which of N and O exist.
export async function fileState(copy) {
  const info = await stat(copy.executable);
  return {
    sha256: await sha256(copy.executable),
    inode: info.ino,
    mode: info.mode & 0o7777,
    newFile: await exists(copy.new),
    oldFile: await exists(copy.old),
  };
}

// The feed's executable is the next release, read from its build on every request.
export const nextRelease = { name: "palvane-companion.exe", path: nextProgram };

// Calls a command and answers the value as the page gets it, in JSON text, or the rejection.
export async function invokeJson(driver, command, args = {}) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__PALVANE__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ json: JSON.stringify(value) }),
       (error) => done({ error }));`,
    command,
    args,
  );
}

// Starts applies without waiting for them: the page may never get their answers, as the program
// ends. appliesAnswered gives the answers that arrived, in order.
export function startApplies(driver, count, version = nextVersion) {
  return driver.executeScript(
    `window.__applies = [];
     for (let i = 0; i < arguments[0]; i++) {
       window.__PALVANE__.invoke("companion_update_apply", { version: arguments[1] }).then(
         (value) => window.__applies.push({ value }),
         (error) => window.__applies.push({ error }));
     }`,
    count,
    version,
  );
}

export const appliesAnswered = (driver) => driver.executeScript("return window.__applies");

// Waits for the first answers of the applies started.
export const firstAnswers = (driver) =>
  waitFor(async () => {
    const answers = await appliesAnswered(driver);
    return answers.length > 0 && answers;
  }, "an apply's answer", { timeout: 60000 });

// Requests for the feed's executable so far.
export const downloads = async (feed) =>
  (await feed.requests()).filter((request) => request.path === `/${nextRelease.name}`);
