// Settings' sharing and Companion sections as a user reads and works them: the way to the page,
// each section's texts and buttons, a real click, and the X clipboard of the test display.
import { By } from "selenium-webdriver";

import { run, waitFor } from "./harness.mjs";
import { goHome } from "./pages.mjs";
import { waitShown } from "./settings.mjs";

export { waitShown };

export const onThisPc = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };

export async function openSettings(driver) {
  await goHome(driver);
  await driver.executeScript("document.querySelector('[aria-label=\"Settings\"]').click();");
  await waitFor(() => driver.executeScript("return document.getElementById('companion') !== null;"), "the Settings page");
}

// The sharing section, or null while it is not drawn.
export const sharingShown = (driver) =>
  driver.executeScript(`const heading = [...document.querySelectorAll('main h2')].find((element) => element.textContent === 'Share this cabinet');
    const root = heading?.closest('section');
    if (!root) return null;
    const text = (element) => element?.textContent ?? null;
    const code = root.querySelector('.share-code');
    return {
      code: code ? [code.getAttribute('role'), code.getAttribute('aria-label'), text(code.querySelector('strong'))] : null,
      address: text(root.querySelector('.share-address')),
      help: [...root.querySelectorAll('.section-help')].map(text),
      lines: [...root.querySelectorAll('.detail-line')].map((line) => [...line.children].map(text)),
      buttons: [...root.querySelectorAll('button')].map((button) => [button.textContent, button.disabled]),
      alerts: [...root.querySelectorAll('[role="alert"]')].map(text),
    };`);

export const companionShown = (driver) =>
  driver.executeScript(`const root = document.getElementById('companion');
    if (!root) return null;
    const text = (element) => element?.textContent ?? null;
    return {
      buttons: [...root.querySelectorAll('button')].map((button) => [button.className, button.textContent, button.disabled]),
      help: [...root.querySelectorAll('.section-help')].map((line) => [text(line), line.children.length]),
      alerts: [...root.querySelectorAll('[role="alert"]')].map(text),
    };`);

// A click through WebDriver, which the page sees as the user's own, as the clipboard asks. The
// button goes to the middle of the view first: sections drawn meanwhile move the page.
export async function press(driver, text) {
  const button = await driver.findElement(By.xpath(`//main//button[normalize-space(.)='${text}']`));
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", button);
  await button.click();
}

// The CLIPBOARD selection of the display as xclip reads it; empty when nobody owns it.
export async function clipboardText(display) {
  const result = await run("xclip", ["-selection", "clipboard", "-o"], { env: { ...process.env, DISPLAY: display } });
  return result.code === 0 ? result.stdout : "";
}

// The fake Core's sharing requests, as method and body.
export async function sharingRequests(core) {
  return (await core.requests())
    .filter((request) => request.path === "/sharing")
    .map((request) => [request.method, request.body]);
}
