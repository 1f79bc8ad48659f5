// The harness itself: a driven program that ends before its automation session begins fails the
// start at once with a message that says so, where WebKitWebDriver alone would wait for minutes;
// the display it starts keeps every client that connects while others come and go, and a window
// search finds what is there while other windows come and go.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmod, writeFile } from "node:fs/promises";
import net from "node:net";
import path from "node:path";
import {
  displayForFile,
  e2eTest,
  newProfile,
  program,
  programEnv,
  required,
  startPanel,
  visiblePanelWindows,
  waitFor,
} from "./lib/harness.mjs";
import { xdotool } from "./lib/tray.mjs";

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

// The connection set-up of the X protocol, and whether the server answered it with success; a
// client of its own, since a program started per connection leaves too much time between them.
function openDisplay(display) {
  return new Promise((resolve) => {
    const socket = net.connect(`/tmp/.X11-unix/X${display.slice(1)}`);
    // Little-endian, protocol 11.0, no authorisation.
    socket.on("connect", () => socket.write(Buffer.from([0x6c, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0])));
    socket.once("data", (reply) => {
      socket.destroy();
      resolve(reply[0] === 1);
    });
    socket.on("error", () => resolve(false));
    socket.on("close", () => resolve(false));
  });
}

// An X server that starts over when its last client leaves closes a client that connected in
// that moment ("cannot open display"), as a program of a file's next test once met.
e2eTest("clients that come and go in parallel all open the display", async () => {
  const series = async () => {
    let failed = 0;
    for (let round = 0; round < 500; round++) {
      failed += (await openDisplay(screen.display)) ? 0 : 1;
    }
    return failed;
  };
  assert.deepEqual(await Promise.all([series(), series(), series()]), [0, 0, 0]);
}, { timeout: 60000 });

// xdotool's search fails on a window destroyed under its walk and then finds nothing, about one
// search in thirty here: a panel seen hidden, or a program's windows seen gone, that were not.
e2eTest("a window search finds a window while others are made and destroyed", async (state) => {
  state.display = screen.display;
  const churn = spawn(required("PALVANE_WINDOW_CHURN"), ["steady"], {
    env: { ...process.env, DISPLAY: screen.display },
    stdio: ["ignore", "pipe", "inherit"],
  });
  state.defer(() => churn.kill());
  await new Promise((resolve, reject) => {
    churn.stdout.once("data", resolve);
    churn.once("exit", (code) => reject(new Error(`the churn ended with ${code}`)));
  });
  const found = [];
  for (let search = 0; search < 100; search++) {
    found.push((await xdotool(screen.display, "search", "--onlyvisible", "--name", "^steady$")).length);
  }
  assert.deepEqual(found, Array(100).fill(1));
}, { timeout: 60000 });
