// Reading and working the panel page as a user would: the frame's texts, buttons by their text,
// the way from home to a cabinet's page, and screenshots kept with the test's output.
import { mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";

import { identifier, outputFolder, pageScreenshot, waitFor, waitForOwnPage } from "./harness.mjs";

export const frame = (driver) =>
  driver.executeScript(`return {
    health: document.querySelector('.health')?.textContent,
    footer: document.querySelector('.footer-cabinet')?.textContent,
    refreshDisabled: document.querySelector('[aria-label="Refresh cabinets"]')?.disabled,
    page: document.querySelector('h1')?.textContent,
    errors: [...document.querySelectorAll('.error')].map((element) => element.textContent),
    saved: localStorage.getItem('palvane.connections.v2'),
    overflow: document.querySelector('main').scrollWidth - document.querySelector('main').clientWidth,
  };`);

// The page saves its list of connections once it has drawn. A test that replaces the list waits
// for that first, or the page's own write could land after the test's.
export const waitForSavedList = (driver) =>
  waitFor(() => driver.executeScript("return localStorage.getItem('palvane.connections.v2') !== null;"), "the page's saved list");

// Whether any file below `folder` holds `text`, in UTF-8 or in UTF-16.
async function storedBelow(folder, text) {
  const patterns = [Buffer.from(text, "utf8"), Buffer.from(text, "utf16le")];
  for (const entry of await readdir(folder, { recursive: true, withFileTypes: true })) {
    if (entry.isFile()) {
      const bytes = await readFile(path.join(entry.parentPath, entry.name)).catch(() => Buffer.alloc(0));
      if (patterns.some((pattern) => bytes.includes(pattern))) {
        return true;
      }
    }
  }
  return false;
}

// Sets a key of the page's local storage and waits until it is on disk. The page hands its writes
// to the web view's storage process, which writes them out a moment later: a write whose web
// process or program ends before that is lost.
export async function storeOnDisk(driver, profile, key, value) {
  await driver.executeScript("localStorage.setItem(arguments[0], arguments[1]);", key, value);
  await waitFor(() => storedBelow(path.join(profile.data, identifier), value), "the page's storage on disk");
}

// Runs the script against the page's storage, then loads the page again, as a later start of the
// panel would. The driver's own reload answers once the new page has loaded: a script that
// reloads, followed by looks, can meet the unload and then hang for the driver's whole script
// time limit.
export async function reloadAfter(driver, script, ...args) {
  await driver.executeScript(script, ...args);
  await driver.navigate().refresh();
  await waitForOwnPage(driver);
}

// Clicks the button whose whole text is `text`, inside `within` when given; throws when there is none.
export const click = (driver, text, within = ":root") =>
  driver.executeScript(
    `const button = [...document.querySelectorAll(arguments[1] + ' button')].find((candidate) => candidate.textContent === arguments[0]);
     if (!button) throw new Error('no button in ' + arguments[1] + ' reads ' + JSON.stringify(arguments[0]));
     button.click();`,
    text,
    within,
  );

export const goHome = (driver) => driver.executeScript("document.querySelector('[aria-label=\"Palvane home\"]').click();");

// From anywhere, through home and the Cabinets door, to the list.
export async function openCabinets(driver) {
  await goHome(driver);
  await driver.executeScript(
    `const door = [...document.querySelectorAll('.home-destinations .home-door')].find((button) => button.querySelector('strong')?.textContent === 'Cabinets');
     if (!door) throw new Error('no Cabinets door on the home page');
     door.click();`,
  );
}

// From anywhere to the page of the saved connection named `name`.
export async function openCabinet(driver, name) {
  await openCabinets(driver);
  await driver.executeScript(
    `const row = [...document.querySelectorAll('.cabinet-section .cabinet-row')].find((button) => button.querySelector('strong')?.textContent === arguments[0]);
     if (!row) throw new Error('no cabinet row named ' + JSON.stringify(arguments[0]));
     row.click();`,
    name,
  );
}

export async function keepScreenshot(driver, name) {
  await mkdir(outputFolder, { recursive: true });
  await writeFile(path.join(outputFolder, `${name}.png`), await pageScreenshot(driver), "base64");
}

// The control of the form field whose caption is `caption`.
export async function field(driver, caption) {
  const found = await driver.executeScript(
    `return [...document.querySelectorAll('.connection-form label')].find((label) => label.firstChild?.textContent === arguments[0])?.querySelector('input, select') ?? null;`,
    caption,
  );
  if (!found) {
    throw new Error(`no form field ${JSON.stringify(caption)}`);
  }
  return found;
}

// Types into a field as a user does, after emptying it; `submit` ends with Enter.
export async function typeInto(driver, caption, text, { submit = false } = {}) {
  const input = await field(driver, caption);
  await input.clear();
  await input.sendKeys(submit ? `${text}\uE007` : text);
  return input;
}

export async function choose(driver, caption, optionText) {
  const select = await field(driver, caption);
  const options = await select.findElements({ css: "option" });
  for (const option of options) {
    if ((await option.getText()) === optionText) {
      await option.click();
      return;
    }
  }
  throw new Error(`no option ${JSON.stringify(optionText)} in ${JSON.stringify(caption)}`);
}

// What the page shows: its title, the form's error, the detail lines, the home summary.
export const shown = (driver) =>
  driver.executeScript(`const lines = (selector) => [...document.querySelectorAll(selector + ' .detail-line')].map((line) => [...line.children].map((part) => part.textContent));
    return {
      page: document.querySelector('h1')?.textContent,
      formError: document.querySelector('.connection-form .error')?.textContent ?? null,
      errors: [...document.querySelectorAll('main .error')].map((element) => element.textContent),
      details: lines('main .detail-surface:not(.home-status)'),
      summary: lines('.home-status'),
      doors: [...document.querySelectorAll('.home-door, .home-agents')].map((door) => [(door.querySelector('.door-copy strong') ?? door.querySelector(':scope > span'))?.textContent, door.querySelector('small')?.textContent]),
      health: document.querySelector('.health')?.textContent,
      saved: localStorage.getItem('palvane.connections.v2'),
      storage: JSON.stringify({ ...localStorage }),
    };`);
