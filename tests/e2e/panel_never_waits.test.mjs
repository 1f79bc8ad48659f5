// A PowerShell that does not answer holds up only the calls that wait for it: the Settings page
// waits for its layout while the tray still hides and shows the panel and other commands answer.
import assert from "node:assert/strict";
import { chmod, mkdir, readFile, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before } from "node:test";

import { newCoreWorld } from "./lib/coreWorld.mjs";
import { e2eTest, invoke, required, startDisplay, startPanel, visiblePanelWindows, waitFor } from "./lib/harness.mjs";
import { goHome } from "./lib/pages.mjs";
import { coreCard, installing, openSettings, waitCard } from "./lib/settings.mjs";
import * as tray from "./lib/tray.mjs";

let screen;
let trayer;
let world;
before(async () => {
  screen = await startDisplay();
  trayer = await tray.startTrayer(screen.display);
  world = await newCoreWorld("never-waits");
});
after(async () => {
  await world?.end();
  trayer?.stop();
  screen?.stop();
});

const shown = () => waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the panel to show");
const hidden = () => waitFor(async () => (await visiblePanelWindows(screen.display)).length === 0, "the panel to hide");

// In place of the PowerShell stand-in: once the file `hang` exists, each query writes down that it
// started and waits until `release` exists, then answers as the stand-in would. Builtins and full
// paths only: the world's PATH holds no system tools.
async function gatePowershell() {
  const gate = path.join(world.root, "powershell-gate");
  const file = path.join(world.systemRoot, "System32", "WindowsPowerShell", "v1.0", "powershell.exe");
  const quoted = (name) => JSON.stringify(path.join(gate, name));
  await rm(file);
  await writeFile(
    file,
    [
      "#!/bin/bash",
      `if [[ -e ${quoted("hang")} ]]; then`,
      `  echo start >> ${quoted("queries")}`,
      `  until [[ -e ${quoted("release")} ]]; do /bin/sleep 0.05; done`,
      `  echo end >> ${quoted("queries")}`,
      "fi",
      `exec -a "$0" ${JSON.stringify(required("PALVANE_WINDOWS_TOOLS"))} "$@"`,
      "",
    ].join("\n"),
  );
  await chmod(file, 0o755);
  await mkdir(gate);
  return {
    hang: () => writeFile(path.join(gate, "hang"), ""),
    release: () => writeFile(path.join(gate, "release"), ""),
    // "start" for each query that began to wait, "end" for each that then answered.
    queries: async () => {
      const text = await readFile(path.join(gate, "queries"), "utf8").catch(() => "");
      return text.split("\n").filter(Boolean);
    },
  };
}

e2eTest("while the layout's PowerShell query hangs, the tray and other commands still work", async (state) => {
  const powershell = await gatePowershell();
  const { driver } = await startPanel(state, screen.display, "never-waits", { env: world.programEnv });
  await shown();
  const withLayout = (card) => installing(card) && card.help[0].endsWith(` Your cabinet will be ${world.cabinet}.`);

  // The first visit answers at once; it also gives the page the Core status that shows the
  // install block, which asks for the layout each time it is drawn.
  await openSettings(driver);
  await waitCard(driver, "the install block with the layout's cabinet", withLayout);
  await goHome(driver);
  await waitFor(async () => (await coreCard(driver)) === null, "the home page");

  // Released however this part ends: a failing test's screenshot, and the panel's close, need
  // the event loop too.
  let meanwhile;
  await powershell.hang();
  try {
    await driver.executeScript("document.querySelector('[aria-label=\"Settings\"]').click();");
    await waitFor(async () => (await powershell.queries()).length === 1, "the layout's query to start");
    await tray.clickIcon(screen.display, 1);
    await hidden();
    await tray.clickIcon(screen.display, 1);
    await shown();
    const agents = await invoke(driver, "agent_status");
    meanwhile = { agents, card: await coreCard(driver), queries: await powershell.queries() };
  } finally {
    await powershell.release();
  }
  assert.equal(meanwhile.agents.ok, true, meanwhile.agents.error);
  assert.equal(meanwhile.agents.value.length, 4);
  assert.ok(installing(meanwhile.card) && !withLayout(meanwhile.card), `the layout is still awaited: ${meanwhile.card.help[0]}`);
  assert.deepEqual(meanwhile.queries, ["start"]);

  await waitCard(driver, "the layout once PowerShell answers", withLayout);
  assert.deepEqual(await powershell.queries(), ["start", "end"]);
});
