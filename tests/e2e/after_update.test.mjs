// The start that follows a self-update: "--after-update <old copy's id>" removes the replaced
// executable beside the new one, and the new copy waits for the old one's lock before it would
// hand over to it.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { writeFile } from "node:fs/promises";
import {
  closeWindowTool,
  displayForFile,
  e2eTest,
  newProfile,
  program,
  programEnv,
  run,
  visiblePanelWindows,
  waitFor,
} from "./lib/harness.mjs";
import { exists, installedCopy } from "./lib/selfUpdate.mjs";

const screen = displayForFile();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A program run left to itself, with what became of it.
function started(command, args, env, state) {
  const child = spawn(command, args, { env, stdio: ["ignore", "ignore", "inherit"] });
  const watch = { child, exit: null };
  watch.ended = new Promise((resolve) =>
    child.on("exit", (code, signal) => {
      watch.exit = { code, signal };
      resolve(watch.exit);
    }),
  );
  state.defer(async () => {
    if (watch.exit === null) {
      child.kill();
      await watch.ended;
    }
  });
  return watch;
}

async function endedProcessId() {
  const child = spawn("true");
  await new Promise((resolve) => child.on("exit", resolve));
  return child.pid;
}

e2eTest("the start after an update deletes the replaced executable and runs", async (state) => {
  state.display = screen.display;
  const copy = await installedCopy(state);
  await writeFile(copy.old, "the replaced version");
  const env = programEnv(await newProfile("after-update"), screen.display);
  const newCopy = started(copy.executable, ["--after-update", String(await endedProcessId())], env, state);

  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the new copy's panel");
  assert.equal(newCopy.exit, null);
  assert.equal(await exists(copy.old), false);
});

e2eTest("an old copy that ends late still leaves the new copy running", async (state) => {
  state.display = screen.display;
  const copy = await installedCopy(state);
  const env = programEnv(await newProfile("old-copy-ends"), screen.display);
  const oldCopy = started(program, [], env, state);
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the old copy's panel");

  const newCopy = started(copy.executable, ["--after-update", String(oldCopy.child.pid)], env, state);
  // Past the ten seconds the new copy waits for the old one's end.
  await sleep(12000);
  assert.equal(newCopy.exit, null, "the new copy did not hand over to a copy that is ending");
  oldCopy.child.kill();
  await oldCopy.ended;

  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the new copy's panel");
  assert.equal(newCopy.exit, null);
});

e2eTest("an old copy that stays gets the hand-over once the new copy's patience is spent", async (state, t) => {
  state.display = screen.display;
  const copy = await installedCopy(state);
  const env = programEnv(await newProfile("old-copy-stays"), screen.display);
  const oldCopy = started(program, [], env, state);
  const [window] = await waitFor(async () => {
    const windows = await visiblePanelWindows(screen.display);
    return windows.length === 1 && windows;
  }, "the old copy's panel");
  const closed = await run(closeWindowTool, [window], { env: { ...process.env, DISPLAY: screen.display } });
  assert.equal(closed.code, 0, closed.stderr);
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 0, "the panel to hide");

  const begun = Date.now();
  const newCopy = started(copy.executable, ["--after-update", String(oldCopy.child.pid)], env, state);
  const exit = await newCopy.ended;
  const took = Date.now() - begun;
  t.diagnostic(`the new copy handed over after ${took} ms`);
  assert.deepEqual(exit, { code: 0, signal: null });
  // Ten seconds for the old copy to end, then ten more for its lock.
  assert.ok(took >= 20000, `handed over after ${took} ms`);
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the old copy's panel again");
  assert.equal(oldCopy.exit, null);
});
