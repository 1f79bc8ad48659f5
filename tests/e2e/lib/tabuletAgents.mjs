// Reading and working the Tabulet page and the agents page as a user would, and a profile whose
// agent configuration files the agents page reports.
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";

import { newProfile, startPanel, waitFor } from "./harness.mjs";
import { goHome, openCabinets, reloadAfter, waitForSavedList } from "./pages.mjs";

export const localEntry = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };

// A program run whose saved list is `list`, reloaded so that it starts from it.
export async function seededPanel(state, display, name, list, { profile, env } = {}) {
  const { driver } = await startPanel(state, display, name, { profile, env });
  await waitForSavedList(driver);
  await reloadAfter(driver, "localStorage.clear(); localStorage.setItem('palvane.connections.v2', JSON.stringify(arguments[0]));", list);
  return driver;
}

// From anywhere, through the cabinets list, to the Tabulet named `name` of the group `source`.
export async function openTabulet(driver, source, name) {
  await openCabinets(driver);
  await waitFor(
    () =>
      driver.executeScript(
        `const group = [...document.querySelectorAll('.box-group')].find((candidate) => candidate.querySelector('.box-source')?.textContent === arguments[0]);
         const row = group && [...group.querySelectorAll('.cabinet-row')].find((button) => button.querySelector('strong')?.textContent === arguments[1]);
         if (!row) return false;
         row.click();
         return true;`,
        source,
        name,
      ),
    `the Tabulet row ${name}`,
  );
}

export const tabuletShown = (driver) =>
  driver.executeScript(`const main = document.querySelector('main');
    return {
      eyebrow: main.querySelector('.page-heading .eyebrow')?.textContent,
      title: main.querySelector('h1')?.textContent,
      lead: main.querySelector('.page-heading > p:last-child')?.textContent,
      lines: [...main.querySelectorAll('.detail-surface .detail-line')].map((line) => [...line.children].map((part) => part.textContent)),
      notices: [...main.querySelectorAll('.notice')].map((notice) => [notice.getAttribute('role'), notice.textContent]),
      errors: [...main.querySelectorAll('.error')].map((error) => [error.getAttribute('role'), error.textContent]),
      tables: [...main.querySelectorAll('details.schema-table')].map((table) => ({
        name: table.querySelector('summary span')?.textContent,
        rows: table.querySelector('summary small')?.textContent,
        open: table.open,
        columns: [...table.querySelectorAll('.column')].map((column) => [column.querySelector('span')?.textContent, column.querySelector('code')?.textContent]),
      })),
      reading: [...main.querySelectorAll('.quiet')].some((quiet) => quiet.textContent === 'Reading schema…'),
      refreshSchemaDisabled: main.querySelector('[aria-label="Refresh schema"]')?.disabled,
      updateDisabled: [...main.querySelectorAll('button')].find((button) => button.textContent === 'Update index')?.disabled,
    };`);

// From anywhere, through home's Agents row, to the agents page.
export async function openAgents(driver) {
  await goHome(driver);
  await driver.executeScript(
    `const row = [...document.querySelectorAll('.home-agents')].find((button) => button.querySelector(':scope > span')?.textContent === 'Agents');
     if (!row) throw new Error('no Agents row on the home page');
     row.click();`,
  );
}

export const agentsShown = (driver) =>
  driver.executeScript(`const main = document.querySelector('main');
    return {
      title: main.querySelector('h1')?.textContent,
      rescanDisabled: main.querySelector('[aria-label="Rescan agents"]')?.disabled,
      agents: [...main.querySelectorAll('.agent')].map((agent) => {
        const heading = agent.querySelector('.agent-heading');
        const details = agent.querySelector('.agent-details');
        return {
          name: heading.querySelector('strong')?.textContent,
          badge: [heading.querySelector('.badge')?.className, heading.querySelector('.badge')?.textContent],
          expanded: heading.getAttribute('aria-expanded'),
          details: details ? [...details.children].map((part) => part.textContent) : null,
        };
      }),
    };`);

export const clickAgent = (driver, name) =>
  driver.executeScript(
    `const heading = [...document.querySelectorAll('.agent-heading')].find((button) => button.querySelector('strong')?.textContent === arguments[0]);
     if (!heading) throw new Error('no agent named ' + JSON.stringify(arguments[0]));
     heading.click();`,
    name,
  );

// A profile whose home holds a Claude Code configuration with a Palvane MCP entry, and the
// environment that puts the Codex home and the application data where `place` says in its root.
export async function agentProfile(name, place = (root) => ({ codexHome: path.join(root, "codex"), appData: path.join(root, "appdata") })) {
  const profile = await newProfile(name);
  await writeFile(
    path.join(profile.home, ".claude.json"),
    JSON.stringify({ mcpServers: { palvane: { command: "palvane-mcp", args: ["--stdio"] }, other: { command: "node" } } }),
  );
  const { codexHome, appData } = place(profile.root);
  await mkdir(codexHome, { recursive: true });
  await writeFile(path.join(codexHome, "config.toml"), '[mcp_servers.files]\ncommand = "files-mcp"\n');
  await writeFile(path.join(codexHome, "AGENTS.md"), "Use the project's own tools.\n");
  return { profile, env: { CODEX_HOME: codexHome, APPDATA: appData }, codex: codexHome };
}
