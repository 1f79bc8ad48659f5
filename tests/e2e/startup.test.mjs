// Start-up of the real program without a driver: the single-instance hand-over, closing the
// panel, and the start-up failures that end with exit code 101.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmod, copyFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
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

const screen = displayForFile();

e2eTest("a second start hands over and exits 0; closing the panel hides it and the program runs on", async (state, t) => {
  state.display = screen.display;
  const profile = await newProfile("instance");
  const env = programEnv(profile, screen.display);
  const first = spawn(program, [], { env, stdio: ["ignore", "ignore", "inherit"] });
  let firstEnded = false;
  first.on("exit", () => (firstEnded = true));
  state.defer(async () => {
    first.kill();
    await waitFor(() => firstEnded, "the first copy to end");
  });

  const [window] = await waitFor(async () => {
    const windows = await visiblePanelWindows(screen.display);
    return windows.length === 1 && windows;
  }, "the panel of the first copy");

  const closed = await run(closeWindowTool, [window], { env: { ...process.env, DISPLAY: screen.display } });
  assert.equal(closed.code, 0, closed.stderr);
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 0, "the panel to hide");
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(firstEnded, false, "closing the panel does not end the program");

  const started = Date.now();
  const second = await run(program, ["--anything", "at all"], { env });
  t.diagnostic(`the second start ended after ${Date.now() - started} ms`);
  assert.deepEqual({ code: second.code, stdout: second.stdout, stderr: second.stderr }, { code: 0, stdout: "", stderr: "" });
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the panel to show again");
  assert.equal(firstEnded, false);
});

e2eTest("a start without a display ends with 101 and says why", async () => {
  const profile = await newProfile("no-display");
  const result = await run(program, [], { env: programEnv(profile, screen.display, { DISPLAY: undefined }) });
  assert.equal(result.code, 101);
  assert.match(result.stderr, /^error while running Palvane Companion: cannot open display: \(unset\)\n$/m);
});

e2eTest("a start whose context thread cannot be created ends with 101 and says why", async (state) => {
  // A user of its own with a cap on its threads, and a copy of the program that user may run.
  const folder = await mkdtemp(path.join(tmpdir(), "palvane-e2e-nproc-"));
  state.defer(() => rm(folder, { recursive: true, force: true }));
  await chmod(folder, 0o755);
  const copy = path.join(folder, "palvane-companion");
  await copyFile(program, copy);
  await chmod(copy, 0o755);
  const profile = await newProfile("no-thread");
  const env = programEnv(profile, screen.display);
  // The libraries start threads of their own before the program's first line, and a cap below
  // those ends the process there. The first cap that lets the program begin leaves no room for
  // the context's thread, since start-up makes none before it.
  for (let cap = 1; cap <= 16; cap++) {
    const result = await run(
      "setpriv",
      ["--reuid=3999999", "--regid=3999999", "--clear-groups", "prlimit", `--nproc=${cap}`, "--", copy],
      { env },
    );
    if (result.signal !== null || result.code > 128) {
      continue;
    }
    assert.deepEqual(
      { code: result.code, stderr: result.stderr },
      {
        code: 101,
        stderr: "unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)\n",
      },
      `with at most ${cap} threads`,
    );
    return;
  }
  assert.fail("no thread cap let the program begin");
});
