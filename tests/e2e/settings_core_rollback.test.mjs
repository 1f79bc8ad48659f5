// Settings' Core update of a release that never comes up, on a Windows-like PC of the file's own:
// the native rollback text shows in the card's detail line and the old version runs again.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { saveConnections } from "./lib/addons.mjs";
import { coreAddress, healthVersion, newCoreWorld } from "./lib/coreWorld.mjs";
import { e2eTest, startDisplay, startPanel } from "./lib/harness.mjs";
import { clickCard, line, managing, openSettings, waitCard } from "./lib/settings.mjs";

let screen;
let world;
before(async () => {
  screen = await startDisplay();
  world = await newCoreWorld("settings-rollback");
  await world.release.publish({ version: "1.4.0" });
  const { answer } = await world.invoke("core_install");
  assert.equal(answer.ok, true, answer.error);
  await world.release.publish({ version: "1.5.0", fakeCore: { exitAtStart: true } });
});
after(async () => {
  await world?.end();
  screen?.stop();
});

e2eTest(
  "an update whose release never comes up shows the native rollback text",
  async (state) => {
    const { driver } = await startPanel(state, screen.display, "settings-rollback", { env: world.programEnv });
    await saveConnections(driver, [{ id: "local", name: "On this PC", endpoint: coreAddress, kind: "memory" }]);
    await openSettings(driver);
    await waitCard(driver, "the available release", (card) => managing(card) && line(card, "Updates") === "Available · v1.5.0 published");
    await clickCard(driver, "Download v1.5.0");
    await waitCard(driver, "the downloaded release", (card) => card.buttons.some(([text]) => text === "Click to update · v1.5.0"));

    await clickCard(driver, "Click to update · v1.5.0");
    const updating = await waitCard(driver, "the update running", (card) => card.buttons.some(([text]) => text === "Updating…"));
    assert.deepEqual(updating.buttons.slice(0, 2), [
      ["Updating…", true],
      ["Check for updates", true],
    ]);
    const rolledBack = await waitCard(driver, "the rollback", (card) => line(card, "Updates")?.startsWith("Unknown"), { timeout: 150000 });
    assert.equal(line(rolledBack, "Updates"), "Unknown · v1.5.0 published");
    assert.equal(rolledBack.help[0], "Core v1.5.0 did not start; rolled back to v1.4.0.");
    assert.ok(!rolledBack.buttons.some(([text]) => text.startsWith("Click to update")), "no update offered after the failure");
    assert.equal(await healthVersion(), "1.4.0");
  },
  { timeout: 240000 },
);
