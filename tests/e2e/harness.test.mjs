// The harness itself: a driven program that ends before its automation session begins fails the
// start at once with a message that says so, where WebKitWebDriver alone would wait for minutes.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmod, writeFile } from "node:fs/promises";
import path from "node:path";
import {
  displayForFile,
  e2eTest,
  newProfile,
  program,
  programEnv,
  startPanel,
  visiblePanelWindows,
  waitFor,
} from "./lib/harness.mjs";

const screen = displayForFile();

const cases = [
  {
    what: "a second copy of the program, which hands over to the first and exits",
    async prepare(state, profile) {
      const first = spawn(program, [], { env: programEnv(profile, screen.display), stdio: "ignore" });
      let ended = false;
      first.on("exit", () => (ended = true));
      state.defer(async () => {
        first.kill();
        await waitFor(() => ended, "the first copy to end");
      });
      await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the first copy's panel");
      return program;
    },
  },
  {
    what: "a program that crashes as it starts",
    async prepare(state, profile) {
      const binary = path.join(profile.root, "crashing-program");
      await writeFile(binary, "#!/bin/sh\nsleep 1\nkill -SEGV $$\n");
      await chmod(binary, 0o755);
      return binary;
    },
  },
];

for (const { what, prepare } of cases) {
  e2eTest(`the start fails at once for ${what}`, async (state) => {
    state.display = screen.display;
    const profile = await newProfile("early-end");
    const binary = await prepare(state, profile);
    await assert.rejects(startPanel(state, screen.display, "early-end", { profile, binary }), {
      message: `${path.basename(binary)} ended before its automation session began`,
    });
  }, { timeout: 30000 });
}
