// The add-ons page audited with axe-core in the real web view, light and dark, and walked by Tab:
// the catalog without Core, an install running on this PC, and a cabinet on another computer; a
// screenshot of each goes to the output folder.
import { after, before } from "node:test";

import { openAddons, saveConnections, waitAddons } from "./lib/addons.mjs";
import { accessibilityFinding, assertAccessible } from "./lib/audit.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { keepScreenshot } from "./lib/pages.mjs";

const onThisPc = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };
const studio = { id: "r1", name: "Studio", endpoint: "http://127.0.0.2:7437", kind: "memory" };

let screen;
let local;
let remote;
let installing;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore();
  remote = await startFakeCore({ host: "127.0.0.2" });
  // An install that stands still at 41 %, so both themes show the same bar.
  const { addons } = await local.state();
  installing = addons.map((addon) =>
    addon.id === "embeddings"
      ? { ...addon, state: "installing", job: { phase: "download", progress: { done: 500_000_000, total: 1_200_000_000 }, detail: "Downloading the model…" } }
      : addon,
  );
});
after(() => {
  local?.stop();
  remote?.stop();
  screen?.stop();
});

async function check(driver, t, theme, page, findings) {
  await driver.executeScript("document.querySelector('main').scrollTo({ top: 0 });");
  await keepScreenshot(driver, `${page}-${theme}`);
  findings.push(await accessibilityFinding(driver, t, `${page} (${theme})`));
}

async function walkPages(t, state, theme, env) {
  await local.reset({ faults: { health: { json: { ok: false, storage: { ok: false } } } } });
  const { driver } = await startPanel(state, screen.display, `addons-a11y-${theme}`, { env });
  const findings = [];
  await waitFor(async () => (await local.requests()).some((request) => request.path === "/health"), "the probe of this PC");
  await openAddons(driver);
  await waitAddons(driver, "the catalog", (now) => now.cards.length === 2 && now.cards[0].badge === "Needs Core");
  await check(driver, t, theme, "addons-catalog", findings);

  await local.reset({ addons: installing });
  await saveConnections(driver, [onThisPc]);
  await openAddons(driver);
  await waitAddons(driver, "the install running", (now) => now.cards[0]?.progress?.width === "41%");
  await check(driver, t, theme, "addons-installing", findings);

  await saveConnections(driver, [studio]);
  await openAddons(driver);
  await waitAddons(driver, "the remote cabinet", (now) => now.notice !== null && now.cards.length === 2);
  await check(driver, t, theme, "addons-remote", findings);

  assertAccessible(findings);
}

e2eTest("the add-ons page in the light theme", (state, t) => walkPages(t, state, "light", {}), { timeout: 240000 });
e2eTest("the add-ons page in the dark theme", (state, t) => walkPages(t, state, "dark", { GTK_THEME: "Adwaita:dark" }), { timeout: 240000 });
