// The Settings page audited with axe-core in the real web view, light and dark, and walked by Tab:
// this PC's Core running but not connected, connected with search by meaning on, and connected but
// silent; a screenshot of each goes to the output folder.
import { after, before } from "node:test";

import { saveConnections } from "./lib/addons.mjs";
import { accessibilityFinding, assertAccessible } from "./lib/audit.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { goHome, keepScreenshot } from "./lib/pages.mjs";

const onThisPc = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };

let screen;
let local;
let searchOn;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore();
  const { addons } = await local.state();
  searchOn = addons.map((addon) =>
    addon.id === "embeddings"
      ? { ...addon, state: "on", enabled: true, runtimeInstalled: true, info: { ...addon.info, device: "gpu", gpuBackend: "cuda", provider: "local" } }
      : addon,
  );
});
after(() => {
  local?.stop();
  screen?.stop();
});

async function openSettings(driver, what, check) {
  await goHome(driver);
  await driver.executeScript("document.querySelector('[aria-label=\"Settings\"]').click();");
  await waitFor(() => driver.executeScript(check), what);
}

async function check(driver, t, theme, page, findings) {
  await driver.executeScript("document.querySelector('main').scrollTo({ top: 0 });");
  await keepScreenshot(driver, `${page}-${theme}`);
  findings.push(await accessibilityFinding(driver, t, `${page} (${theme})`));
}

async function walkPages(t, state, theme, env) {
  await local.reset({ addons: searchOn });
  const { driver } = await startPanel(state, screen.display, `settings-a11y-${theme}`, { env });
  const findings = [];
  await waitFor(async () => (await local.requests()).some((request) => request.path === "/health"), "the probe of this PC");
  await openSettings(driver, "the offer of the running Core", "return document.querySelector('#core .badge')?.textContent === 'v1.4.0';");
  await check(driver, t, theme, "settings-running", findings);

  await saveConnections(driver, [onThisPc]);
  await openSettings(driver, "the search section", "return document.querySelectorAll('#search-by-meaning [role=\"radio\"]').length === 3;");
  await check(driver, t, theme, "settings-connected", findings);

  await local.configure({ faults: { health: { status: 503 } } });
  await driver.executeScript("document.querySelector('[aria-label=\"Refresh cabinets\"]').click();");
  await waitFor(
    () => driver.executeScript("return document.querySelector('#core.needs-core') !== null && !document.getElementById('search-by-meaning');"),
    "the silent Core",
  );
  await check(driver, t, theme, "settings-silent", findings);

  assertAccessible(findings);
}

e2eTest("the Settings page in the light theme", (state, t) => walkPages(t, state, "light", {}), { timeout: 240000 });
e2eTest("the Settings page in the dark theme", (state, t) => walkPages(t, state, "dark", { GTK_THEME: "Adwaita:dark" }), { timeout: 240000 });
