// The agents page in the real program, reporting the agent configuration files of a profile made
// for each run: the badges, one agent open at a time with its setup command, Rescan while a scan
// runs, and the page audited and walked by Tab in both themes.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before } from "node:test";

import { Key } from "selenium-webdriver";

import { accessibilityFinding, assertAccessible } from "./lib/audit.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, waitFor } from "./lib/harness.mjs";
import { keepScreenshot } from "./lib/pages.mjs";
import { agentProfile, agentsShown, clickAgent, localEntry, openAgents, seededPanel } from "./lib/tabuletAgents.mjs";

let screen;
let local;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore();
});
after(() => {
  local?.stop();
  screen?.stop();
});

const waitAgents = (driver, what, check) =>
  waitFor(async () => {
    const now = await agentsShown(driver);
    return check(now) && now;
  }, what);

// Every state the Rescan button is drawn in from now on, in order.
const watchRescan = (driver) =>
  driver.executeScript(`window.__rescan = [];
    const note = () => {
      const button = document.querySelector('[aria-label="Rescan agents"]');
      const now = button ? (button.disabled ? 'disabled' : 'enabled') : 'absent';
      if (window.__rescan.at(-1) !== now) window.__rescan.push(now);
    };
    note();
    new MutationObserver(note).observe(document.querySelector('main'), { subtree: true, childList: true, attributes: true });`);
const rescanStates = (driver) => driver.executeScript("return window.__rescan;");

e2eTest("the report of this PC's agents: badges, one open agent, and Rescan while a scan runs", async (state) => {
  const { profile, env, codex } = await agentProfile("agents");
  const driver = await seededPanel(state, screen.display, "agents", [localEntry], { profile, env });
  await waitFor(() => driver.executeScript("return document.querySelector('.home-agents small')?.textContent === '1 setup reference';"), "the first scan");

  // The home row starts a scan as it opens the page: the page is drawn with Rescan disabled.
  await watchRescan(driver);
  await openAgents(driver);
  const page = await waitAgents(driver, "the report", (now) => now.agents.length === 4 && now.rescanDisabled === false);
  assert.deepEqual(await rescanStates(driver), ["absent", "disabled", "enabled"]);
  assert.equal(page.title, "Agents");
  assert.deepEqual(
    page.agents.map(({ name, badge, expanded }) => [name, ...badge, expanded]),
    [
      ["Claude Code", "badge good", "MCP configured", "false"],
      ["Claude Desktop", "badge", "Not found", "false"],
      ["Codex", "badge", "Not configured", "false"],
      ["Cursor", "badge", "Not found", "false"],
    ],
  );
  await keepScreenshot(driver, "agents-light");

  await clickAgent(driver, "Claude Code");
  const claude = await waitAgents(driver, "Claude Code open", (now) => now.agents[0].details !== null);
  assert.deepEqual(claude.agents[0].details, [
    "Palvane MCP entry found. Runtime connection and destination are not verified.",
    "MCP: ConfiguredStartup brief: No user hook configurationEdit hook: No user hook configuration",
    path.join(profile.home, ".claude.json"),
    "Instructions: No Palvane reference found",
    path.join(profile.home, ".claude/CLAUDE.md"),
    "Generate setup with the Palvane CLI:",
    "palvane mcp install claude-code",
    "Prints configuration to merge into your agent settings. Set PALVANE_URL to your cabinet address.",
  ]);

  await clickAgent(driver, "Codex");
  const codexOpen = await waitAgents(driver, "Codex open", (now) => now.agents[2].details !== null);
  assert.deepEqual(codexOpen.agents.map((agent) => [agent.expanded, agent.details !== null]), [
    ["false", false],
    ["false", false],
    ["true", true],
    ["false", false],
  ]);
  assert.deepEqual(codexOpen.agents[2].details.slice(2), [
    path.join(codex, "config.toml"),
    "Instructions: No Palvane reference found",
    path.join(codex, "AGENTS.md"),
    "Generate setup with the Palvane CLI:",
    "palvane mcp install codex",
    "Prints configuration to merge into your agent settings. Set PALVANE_URL to your cabinet address.",
  ]);

  // Rescan: disabled while it runs; Codex stays open and shows what the files say now.
  await writeFile(path.join(codex, "AGENTS.md"), "Ask Palvane before you search.\n");
  await watchRescan(driver);
  await driver.executeScript("document.querySelector('[aria-label=\"Rescan agents\"]').click();");
  const rescanned = await waitAgents(driver, "the rescan", (now) => now.agents[2].badge[1] === "Instructions found" && now.rescanDisabled === false);
  assert.deepEqual(await rescanStates(driver), ["enabled", "disabled", "enabled"]);
  assert.equal(rescanned.agents[2].expanded, "true");
  assert.equal(rescanned.agents[2].details[3], "Instructions: Palvane mentioned; behavior not verified");
  assert.deepEqual(rescanned.agents[2].badge, ["badge good", "Instructions found"]);
});

async function auditAgents(t, state, theme, extra) {
  const { profile, env } = await agentProfile(`agents-a11y-${theme}`);
  const driver = await seededPanel(state, screen.display, `agents-a11y-${theme}`, [localEntry], { profile, env: { ...env, ...extra } });
  await openAgents(driver);
  await waitAgents(driver, "the report", (now) => now.agents.length === 4 && now.rescanDisabled === false);

  // An agent opens and closes from the keyboard, by Enter and by Space.
  const heading = await driver.findElement({ css: ".agent-heading" });
  await heading.sendKeys(Key.ENTER);
  assert.equal((await agentsShown(driver)).agents[0].expanded, "true");
  await heading.sendKeys(Key.SPACE);
  assert.equal((await agentsShown(driver)).agents[0].expanded, "false");
  await clickAgent(driver, "Claude Code");
  await waitAgents(driver, "Claude Code open", (now) => now.agents[0].details !== null);
  await keepScreenshot(driver, `agents-open-${theme}`);

  assertAccessible([await accessibilityFinding(driver, t, `agents (${theme})`)]);
  const overflow = await driver.executeScript("const main = document.querySelector('main'); return main.scrollWidth - main.clientWidth;");
  assert.equal(overflow, 0);
}

e2eTest("the agents page with one agent open, light", (state, t) => auditAgents(t, state, "light", {}));
e2eTest("the agents page with one agent open, dark", (state, t) => auditAgents(t, state, "dark", { GTK_THEME: "Adwaita:dark" }));
