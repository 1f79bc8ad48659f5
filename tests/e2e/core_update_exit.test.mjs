// An end of the program asked for while a Core update has Core stopped waits for the update to
// end: Quit from the tray and the end after a self-update each leave Core answering on the new
// release, and the program still ends with 0. Meanwhile no new Core operation starts.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before } from "node:test";

import { endpoint, installedWorld, stageRelease } from "./lib/coreUpdate.mjs";
import { healthVersion } from "./lib/coreWorld.mjs";
import { e2eTest, invoke, startDisplay, waitFor } from "./lib/harness.mjs";
import { drivenCopy, nextRelease, startApplies } from "./lib/selfUpdate.mjs";
import { pickMenuItem, startTrayer } from "./lib/tray.mjs";
import { startUpdateFeed } from "./lib/updateFeed.mjs";

const closing = "Palvane Companion is closing. Start it again to manage Palvane Core.";
const busy = "A Core install or update is already running.";

let screen;
let trayer;
let feed;
let world;
before(async () => {
  screen = await startDisplay();
  trayer = await startTrayer(screen.display);
  feed = await startUpdateFeed();
  world = await installedWorld("update-exit");
});
after(async () => {
  await world?.end();
  feed?.stop();
  trayer?.stop();
  screen?.stop();
});

// The page's call, left running: the program may end before its answer arrives.
const startCoreApply = (driver, version) =>
  driver.executeScript(
    `window.__PALVANE__.invoke("core_update_apply", { endpoint: arguments[0], version: arguments[1] })
       .catch(() => {});`,
    endpoint,
    version,
  );

const exits = [
  { name: "Quit Palvane", version: "1.5.0", ask: () => pickMenuItem(screen.display, "Up") },
  { name: "a self-update", version: "1.6.0", ask: (driver) => startApplies(driver, 1) },
];

for (const exit of exits) {
  e2eTest(
    `${exit.name} while Core is stopped for an update ends the program once Core answers again`,
    async (state) => {
      // The new release answers only once the test lets it: an end that did not wait would find
      // Core down.
      const folder = await mkdtemp(path.join(tmpdir(), "palvane-e2e-start-"));
      state.defer(() => rm(folder, { recursive: true, force: true }));
      const letCoreStart = path.join(folder, "start");
      await stageRelease(world, exit.version, { version: exit.version, startWhen: letCoreStart });
      await feed.reset({ exe: nextRelease });
      const { driver, recorder } = await drivenCopy(
        state,
        screen.display,
        { env: { ...world.programEnv, ...feed.env } },
        `update-exit-${exit.version}`,
      );

      await startCoreApply(driver, exit.version);
      await waitFor(async () => !(await world.coreAnswers()), "the update to stop Core");
      await exit.ask(driver);
      // Until the end is decided an install meets the update's busy flag; from then on, the end.
      await waitFor(async () => {
        const { error } = await invoke(driver, "core_install");
        assert.ok(error === busy || error === closing, error);
        return error === closing;
      }, "Core operations refused as the program closes");
      assert.equal(await recorder.ended(), null, "the program waits for the update");

      await writeFile(letCoreStart, "");
      assert.deepEqual(await recorder.waitForEnd(), { code: 0 });
      assert.equal(await healthVersion(), exit.version, "Core answers on the new release");
    },
    { timeout: 180000 },
  );
}
