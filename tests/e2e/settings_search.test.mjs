// Settings' search-by-meaning section against the fake Core on this PC: the device choices with and
// without a graphics card, a pick by the keyboard that reinstalls a running add-on, a pick that
// waits for Turn on, and the way to the section from home's CPU notice.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { Key } from "selenium-webdriver";

import { saveConnections } from "./lib/addons.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { goHome, keepScreenshot } from "./lib/pages.mjs";

const onThisPc = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };

let screen;
let local;
let defaults;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore();
  ({ addons: defaults } = await local.state());
});
after(() => {
  local?.stop();
  screen?.stop();
});

// The fake's add-ons with the search add-on changed as given.
const withSearch = (changes, info = {}) =>
  defaults.map((addon) => (addon.id === "embeddings" ? { ...addon, ...changes, info: { ...addon.info, ...info } } : addon));
const on = { state: "on", enabled: true, runtimeInstalled: true };

const section = (driver) =>
  driver.executeScript(`const root = document.getElementById('search-by-meaning');
    if (!root) return null;
    const text = (element) => element?.textContent ?? null;
    return {
      lines: [...root.querySelectorAll('.detail-line')].map((line) => [...line.children].map(text)),
      choices: [...root.querySelectorAll('[role="radio"]')].map((radio) => [radio.textContent, radio.getAttribute('aria-checked'), radio.disabled]),
      help: [...root.querySelectorAll('.section-help')].map(text),
      buttons: [...root.querySelectorAll(':scope > button')].map(text),
    };`);

const waitSection = (driver, what, check) =>
  waitFor(async () => {
    const now = await section(driver);
    return now && check(now) && now;
  }, what);

const installs = async () =>
  (await local.requests()).filter((request) => request.method === "POST" && request.path === "/addons/embeddings/install").map((request) => request.body);

async function openSettings(driver) {
  await goHome(driver);
  await driver.executeScript("document.querySelector('[aria-label=\"Settings\"]').click();");
}

// Focuses the choice by Tab, as a keyboard user reaches it, and presses the keys given.
async function pressOnChoice(driver, label, keys) {
  await driver.executeScript(
    "[...document.querySelectorAll('#search-by-meaning [role=\"radio\"]')].find((radio) => radio.textContent === arguments[0]).focus();",
    label,
  );
  for (const key of keys) {
    await driver.actions().sendKeys(key).perform();
  }
}

e2eTest("without a graphics card, then on with auto: the keyboard picks CPU, which reinstalls on it", async (state) => {
  await local.reset({ addons: withSearch(on, { provider: "local", device: "cpu" }) });
  const { driver } = await startPanel(state, screen.display, "settings-search");
  await saveConnections(driver, [onThisPc]);
  await openSettings(driver);
  const bare = await waitSection(driver, "the section", (now) => now.choices.length === 3);
  assert.deepEqual(bare.choices, [
    ["Auto", "true", false],
    ["Graphics card", "false", true],
    ["CPU", "false", false],
  ]);
  assert.deepEqual(bare.help, ["No supported graphics card here; search by meaning runs on the CPU."]);

  await local.reset({ addons: withSearch(on, { provider: "local", device: "gpu", gpuBackend: "cuda" }) });
  await openSettings(driver);
  await waitSection(driver, "the graphics card", (now) => now.lines[2]?.[1] === "Graphics card (cuda)");
  await pressOnChoice(driver, "Auto", [Key.SPACE, Key.ARROW_RIGHT]);
  await pressOnChoice(driver, "CPU", [Key.ARROW_LEFT]);
  const still = await section(driver);
  assert.deepEqual(still.choices.map(([, checked]) => checked), ["true", "false", "false"]);
  assert.deepEqual(await installs(), []);

  await pressOnChoice(driver, "CPU", [Key.SPACE]);
  await waitSection(driver, "the switch", (now) => now.lines[0][1] === "Switching…");
  assert.deepEqual(await installs(), ['{"device":"cpu"}']);
  const done = await waitSection(driver, "the add-on on the CPU", (now) => now.lines[2][1] === "CPU");
  assert.deepEqual(done.lines[0], ["Status", "On"]);
  assert.deepEqual(done.choices.map(([, checked]) => checked), ["false", "false", "true"]);
  await keepScreenshot(driver, "settings-search-cpu");

  // Home now says the search runs on the CPU; its notice leads back to this section.
  await goHome(driver);
  await waitFor(() => driver.executeScript("return document.querySelector('.cpu-notice') !== null;"), "the CPU notice");
  await driver.executeScript("document.querySelector('.cpu-notice').click();");
  await waitFor(
    () =>
      driver.executeScript(`const main = document.querySelector('main');
        const target = document.getElementById('search-by-meaning');
        if (!target || main.scrollTop === 0) return false;
        const atTop = Math.abs(target.getBoundingClientRect().top - main.getBoundingClientRect().top) < 2;
        return atTop || main.scrollTop >= main.scrollHeight - main.clientHeight - 1;`),
    "the section scrolled to the top",
  );
});

e2eTest("off with a graphics card: picking it sends nothing until Turn on, which installs with it", async (state) => {
  await local.reset({ addons: withSearch({ state: "off", runtimeInstalled: true }, { gpuBackend: "vulkan" }) });
  const { driver } = await startPanel(state, screen.display, "settings-search-off");
  await saveConnections(driver, [onThisPc]);
  await openSettings(driver);
  await waitSection(driver, "the section", (now) => now.buttons.includes("Turn on"));
  await pressOnChoice(driver, "Graphics card", [Key.ENTER]);
  const picked = await waitSection(driver, "the pick", (now) => now.choices[1][1] === "true");
  assert.deepEqual(picked.help, ["Always the graphics card. Switching fails if it cannot load the model."]);
  assert.deepEqual(await installs(), []);
  await driver.executeScript(
    "[...document.querySelectorAll('#search-by-meaning button')].find((button) => button.textContent === 'Turn on').click();",
  );
  await waitSection(driver, "the add-on on", (now) => now.lines[0][1] === "On" && now.buttons.includes("Turn off"));
  assert.deepEqual(await installs(), ['{"device":"gpu"}']);
});
