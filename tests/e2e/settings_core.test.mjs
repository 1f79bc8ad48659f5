// Settings' Core card driving the real Core commands on a Windows-like PC of the file's own: a
// fresh start installs Core through the page and connects to it, an uninstall keeps the cabinet
// or, past the DELETE gate, deletes it, and a Core that was only started offers no uninstall.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before } from "node:test";

import { saveConnections } from "./lib/addons.mjs";
import { freshInstallTexts, listing, newCoreWorld } from "./lib/coreWorld.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import {
  clickCard,
  installing,
  installSteps,
  line,
  managing,
  openSettings,
  openUninstall,
  recordInstallButton,
  typeConfirmation,
  uninstallButton,
  waitCard,
} from "./lib/settings.mjs";

const onThisPc = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };
const docsAddress = `${process.env.PALVANE_MAKER_WEB_HOST}/docs/install`;
const installed = () => `Palvane Core v1.4.0 is running. Data: ${world.cabinet}. Node.js: ${world.programNode}.`;

let screen;
let world;
before(async () => {
  screen = await startDisplay();
  world = await newCoreWorld("settings");
  await world.release.publish({ version: "1.4.0" });
});
after(async () => {
  await world?.end();
  screen?.stop();
});

const startOnThisPc = (state, name) => startPanel(state, screen.display, name, { env: world.programEnv });

// Installs through the card's button; gives the button's states from the click to the end.
async function installThroughPage(driver, result) {
  await recordInstallButton(driver);
  await clickCard(driver, "Install Palvane Core");
  await waitCard(driver, "the install's result", (card) => card.notice === result, { timeout: 150000 });
  return installSteps(driver);
}

e2eTest(
  "a fresh start installs Core through the page, then connects to it and manages it",
  async (state) => {
    const { driver } = await startOnThisPc(state, "settings-install");
    await openSettings(driver);
    const fresh = await waitCard(
      driver,
      "the install block with the layout's cabinet",
      (card) => installing(card) && card.help[0].endsWith(` Your cabinet will be ${world.cabinet}.`),
    );
    assert.deepEqual(fresh.buttons, [
      ["Install Palvane Core", false],
      ["Other ways to install ", false],
    ]);
    assert.equal(fresh.badge, "Not found");
    assert.equal(fresh.saved.length, 0);

    await clickCard(driver, "Other ways to install ");
    const opened = await waitFor(async () => {
      const calls = (await world.toolCalls()).filter((call) => call.tool === "explorer.exe");
      return calls.length > 0 && calls;
    }, "explorer.exe to get the address");
    assert.deepEqual(
      opened.map((call) => call.arguments),
      [[docsAddress]],
    );

    const steps = await installThroughPage(driver, installed());
    assert.deepEqual(steps[0], ["Install Palvane Core", false, false]);
    const end = steps.findIndex((step, index) => index > 0 && !step[1]);
    const running = steps.slice(1, end === -1 ? undefined : end);
    assert.deepEqual(running[0], ["Starting…", true, true]);
    assert.ok(
      running.every(([, disabled, sizeLine]) => disabled && sizeLine),
      `disabled with the size line throughout: ${JSON.stringify(steps)}`,
    );
    const labels = running.slice(1).map(([label]) => label);
    assert.ok(labels.length >= 2, `at least two native texts: ${JSON.stringify(steps)}`);
    assert.deepEqual(
      labels,
      freshInstallTexts.filter((text) => labels.includes(text)),
      "native texts only, in their order",
    );
    assert.ok(
      steps.slice(end === -1 ? steps.length : end).every((step) => JSON.stringify(step) === '["Install Palvane Core",false,false]'),
      `the label back at the end: ${JSON.stringify(steps)}`,
    );

    const managed = await waitCard(driver, "the management view of the new Core", (card) => managing(card) && line(card, "Service") === "Ready");
    assert.equal(managed.page, "Settings");
    assert.equal(line(managed, "Installed version"), "1.4.0");
    assert.equal(managed.badge, "v1.4.0");
    assert.ok(managed.ready);
    assert.deepEqual(
      managed.saved.map(({ id, name, endpoint }) => ({ id, name, endpoint })),
      [{ id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437" }],
    );
    assert.equal(managed.selected, "local");
    assert.equal(managed.notice, installed());
  },
  { timeout: 240000 },
);

e2eTest(
  "uninstalling keeps the cabinet and brings the install block back; deleting it takes exactly DELETE",
  async (state) => {
    await mkdir(world.cabinet, { recursive: true });
    await writeFile(path.join(world.cabinet, "notes.md"), "# Notes\n");
    const { driver } = await startOnThisPc(state, "settings-uninstall");
    await saveConnections(driver, [onThisPc]);
    await openSettings(driver);
    await waitCard(driver, "the management view", (card) => managing(card) && line(card, "Service") === "Ready");

    await openUninstall(driver);
    const open = await waitCard(driver, "the help naming the cabinet", (card) => card.help.some((text) => text.includes(` at ${world.cabinet} `)));
    assert.deepEqual(uninstallButton(open), ["Uninstall Core", false]);
    await clickCard(driver, "Uninstall Core");
    const kept = await waitCard(driver, "the install block again", (card) => installing(card) && card.notice !== null);
    assert.equal(kept.notice, `Palvane Core was removed. Your cabinet is kept at ${world.cabinet}; settings stay in ${world.home}.`);
    assert.deepEqual(kept.buttons, [["Install Palvane Core", false]], "no other ways to install with a saved connection");
    assert.deepEqual(await listing(world.cabinet), ["notes.md"]);
    assert.equal(world.taskExists(), false);

    await installThroughPage(driver, installed());
    await waitCard(driver, "the management view again", (card) => managing(card) && line(card, "Service") === "Ready");
    await openUninstall(driver, { tick: true });
    const tickLine = await driver.executeScript(`const line = document.querySelector('#core .check-line');
      const width = (element) => element.getBoundingClientRect().width;
      return { box: width(line.querySelector('input')), sentence: width(line.querySelector('span')), line: width(line) };`);
    assert.ok(tickLine.box < 30 && tickLine.sentence > tickLine.line / 2, `the tick box beside its sentence: ${JSON.stringify(tickLine)}`);
    for (const [typed, enabled] of [
      ["delete", false],
      ["DELETE ", false],
      ["DELETE", true],
    ]) {
      await typeConfirmation(driver, typed);
      const card = await waitCard(driver, `the button after ${JSON.stringify(typed)}`, (now) => uninstallButton(now)?.[1] === !enabled);
      assert.deepEqual(uninstallButton(card), ["Uninstall and delete data", !enabled], typed);
    }
    await clickCard(driver, "Uninstall and delete data");
    const deleted = await waitCard(driver, "the install block after the deletion", (card) => installing(card) && card.notice !== kept.notice && card.notice !== null);
    assert.equal(deleted.notice, `Palvane Core, its settings and the cabinet at ${world.cabinet} were deleted.`);
    assert.equal(existsSync(world.cabinet), false);
    assert.equal(world.taskExists(), false);
  },
  { timeout: 240000 },
);

e2eTest("a Core that was only started, not installed, offers no uninstall", async (state) => {
  const started = await startFakeCore();
  state.defer(() => started.stop());
  const { driver } = await startOnThisPc(state, "settings-started");
  await saveConnections(driver, [onThisPc]);
  await openSettings(driver);
  const card = await waitCard(driver, "the management view without the uninstall link", (now) => managing(now) && line(now, "Service") === "Ready" && !now.uninstall);
  assert.equal(line(card, "Updates"), "Not installed · v1.4.0 published");
  assert.ok(!card.buttons.some(([text]) => text.startsWith("Uninstall")));
});
