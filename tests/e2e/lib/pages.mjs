// Reading and working the panel page as a user would: the frame's texts, buttons by their text,
// the way from home to a cabinet's page, and screenshots kept with the test's output.
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";

import { outputFolder } from "./harness.mjs";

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

// Clicks the button whose whole text is `text`; throws when there is none.
export const click = (driver, text) =>
  driver.executeScript(
    `const button = [...document.querySelectorAll('button')].find((candidate) => candidate.textContent === arguments[0]);
     if (!button) throw new Error('no button reads ' + JSON.stringify(arguments[0]));
     button.click();`,
    text,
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
  await writeFile(path.join(outputFolder, `${name}.png`), await driver.takeScreenshot(), "base64");
}
