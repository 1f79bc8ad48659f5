// The accessibility checks of a page: axe-core run in the real web view, and a walk by Tab over
// every enabled control.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";

import { Key } from "selenium-webdriver";

const axeSource = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const tags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"];

// axe goes in through execute script: the page's policy allows neither script elements nor eval.
async function loadAxe(driver) {
  if (await driver.executeScript("return typeof window.axe === 'object';")) {
    return;
  }
  await driver.executeScript(`${axeSource}\n;window.axe = axe;`);
}

// Runs axe on the page as it stands. Gives the serious or critical violations other than colour
// contrast, and the contrast failures and incomplete results as lines to print.
export async function auditPage(driver, where) {
  await loadAxe(driver);
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     axe.run(document, { runOnly: { type: 'tag', values: arguments[0] }, resultTypes: ['violations', 'incomplete'] }).then(
       (found) => done({
         violations: found.violations.map(({ id, impact, nodes }) => ({ id, impact, nodes: nodes.map((node) => ({ target: node.target.join(' '), data: node.any[0]?.data ?? null, summary: node.failureSummary })) })),
         incomplete: found.incomplete.map(({ id, nodes }) => ({ id, targets: nodes.map((node) => node.target.join(' ')) })),
       }),
       (error) => done({ error: String(error) }));`,
    tags,
  );
  if (result.error) {
    throw new Error(`axe: ${result.error}`);
  }
  const contrast = result.violations
    .filter((violation) => violation.id === "color-contrast")
    .flatMap((violation) => violation.nodes)
    .map(({ target, data }) => `${where}: contrast ${data?.contrastRatio}:1 (${data?.fgColor} on ${data?.bgColor}, ${data?.fontSize}) at ${target}`);
  const incomplete = result.incomplete.map(({ id, targets }) => `${where}: incomplete ${id} at ${targets.join(", ")}`);
  const failing = result.violations.filter(
    (violation) => violation.id !== "color-contrast" && (violation.impact === "serious" || violation.impact === "critical"),
  );
  return { failing, contrast, incomplete };
}

// Opens every disclosure, then presses Tab until every enabled control was reached. Gives the
// controls never reached, and those reached without a name or a visible focus mark.
export async function tabWalk(driver) {
  const expected = await driver.executeScript(`
    document.querySelectorAll('details').forEach((details) => { details.open = true; });
    document.activeElement?.blur?.();
    const controls = [...document.querySelectorAll('button, input, select, textarea, summary, a[href]')]
      .filter((element) => !element.disabled && !element.closest('fieldset:disabled') && element.getClientRects().length > 0);
    controls.forEach((element, index) => element.setAttribute('data-walk', String(index)));
    return controls.length;`);
  const reached = new Map();
  for (let step = 0; step < expected * 2 + 4 && reached.size < expected; ++step) {
    await driver.actions().sendKeys(Key.TAB).perform();
    const focused = await driver.executeScript(`
      const element = document.activeElement;
      if (!element || !element.hasAttribute('data-walk')) return null;
      const style = getComputedStyle(element);
      const ring = (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none';
      const labelled = element.getAttribute('aria-label') || [...(element.labels ?? [])].map((label) => label.textContent).join(' ') || element.textContent || element.getAttribute('title') || '';
      return { index: element.getAttribute('data-walk'), html: element.outerHTML.slice(0, 120), ring, name: labelled.trim() };`);
    if (focused) {
      reached.set(focused.index, focused);
    }
  }
  const all = await driver.executeScript(
    "return [...document.querySelectorAll('[data-walk]')].map((element) => [element.getAttribute('data-walk'), element.outerHTML.slice(0, 120)]);",
  );
  return {
    unreached: all.filter(([index]) => !reached.has(index)).map(([, html]) => html),
    unnamed: [...reached.values()].filter((control) => !control.name).map((control) => control.html),
    unmarked: [...reached.values()].filter((control) => !control.ring).map((control) => control.html),
  };
}

// The page as it stands, audited and walked by Tab, named `where`; the contrast failures and the
// incomplete results go to the test's diagnostics.
export async function accessibilityFinding(driver, t, where) {
  const audit = await auditPage(driver, where);
  const walk = await tabWalk(driver);
  for (const line of [...audit.contrast, ...audit.incomplete]) {
    t.diagnostic(line);
  }
  return { where, failing: audit.failing, ...walk };
}

// No serious or critical violation, and every control reached by Tab, named and showing its focus.
export function assertAccessible(findings) {
  for (const finding of findings) {
    assert.deepEqual(finding.failing, [], `${finding.where}: serious or critical violations`);
    assert.deepEqual(finding.unreached, [], `${finding.where}: controls Tab never reached`);
    assert.deepEqual(finding.unnamed, [], `${finding.where}: controls without a name`);
    assert.deepEqual(finding.unmarked, [], `${finding.where}: controls without a visible focus`);
  }
}
