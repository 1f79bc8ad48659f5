// Settings' Core card as a user reaches, reads and works it.
import { waitFor } from "./harness.mjs";
import { click, goHome } from "./pages.mjs";

export const openSettings = async (driver) => {
  await goHome(driver);
  await driver.executeScript("document.querySelector('[aria-label=\"Settings\"]').click();");
};

// What the card shows, with the page's title and the saved list around it.
export const coreCard = (driver) =>
  driver.executeScript(`const root = document.getElementById('core');
    const text = (element) => element?.textContent ?? null;
    return root && {
      page: text(document.querySelector('main h1')),
      ready: root.classList.contains('is-ready'),
      badge: text(root.querySelector('.core-head .badge')),
      help: [...root.querySelectorAll('.section-help')].map(text),
      lines: [...root.querySelectorAll('.detail-line')].map((line) => [...line.children].map(text)),
      buttons: [...root.querySelectorAll('button')].map((button) => [button.textContent, button.disabled]),
      notice: text(root.querySelector('.notice')),
      errors: [...root.querySelectorAll('.error')].map(text),
      uninstall: root.querySelector('.core-uninstall') !== null,
      footer: text(document.querySelector('.footer-cabinet')),
      saved: JSON.parse(localStorage.getItem('palvane.connections.v2') ?? 'null'),
      selected: localStorage.getItem('palvane.activeCabinet'),
    };`);

// Waits until `read` gives what `check` accepts; gives that view.
export const waitShown = (read, driver, what, check, options) =>
  waitFor(
    async () => {
      const now = await read(driver);
      return now && check(now) && now;
    },
    what,
    options,
  );

// Waits until the card shows what `check` accepts; gives that view.
export const waitCard = (driver, what, check, options) => waitShown(coreCard, driver, what, check, options);

export const installing = (card) => card.help.some((line) => line.startsWith("Palvane Core is not installed on this PC."));
export const managing = (card) => card.lines.some(([label]) => label === "Service");
export const line = (card, label) => card.lines.find(([name]) => name === label)?.[1];

// Clicks the Core card's button whose whole text is `text`; throws when there is none.
export const clickCard = (driver, text) => click(driver, text, "#core");

// From now on the page keeps, in order, every state of the install button that it draws:
// [label, disabled, size line shown]. `installSteps` gives them.
export const recordInstallButton = (driver) =>
  driver.executeScript(`const seen = [];
    window.__installSteps = seen;
    const record = () => {
      const root = document.getElementById('core');
      const help = [...(root?.querySelectorAll('.section-help') ?? [])].map((element) => element.textContent);
      if (!help.some((text) => text.startsWith('Palvane Core is not installed on this PC.'))) return;
      const button = root.querySelector('button.primary-button');
      const step = [button.textContent, button.disabled, help.some((text) => text.startsWith('This downloads about 2 MB'))];
      if (JSON.stringify(seen.at(-1)) !== JSON.stringify(step)) seen.push(step);
    };
    new MutationObserver(record).observe(document.querySelector('main'), { subtree: true, childList: true, characterData: true, attributes: true });
    record();`);

export const installSteps = (driver) => driver.executeScript("return window.__installSteps;");

// The uninstall block opened, ticked or not, and the confirmation typed as a user types it.
export async function openUninstall(driver, { tick = false } = {}) {
  await clickCard(driver, "Uninstall Palvane Core…");
  await waitCard(driver, "the uninstall block", (card) => card.buttons.some(([text]) => text === "Uninstall Core"));
  if (tick) {
    await driver.executeScript("document.querySelector('#core .check-line input').click();");
    await waitCard(driver, "the confirmation field", (card) => card.buttons.some(([text]) => text === "Uninstall and delete data"));
  }
}

export async function typeConfirmation(driver, text) {
  const input = await driver.findElement({ css: "#core .core-uninstall input[type='text']" });
  await input.clear();
  await input.sendKeys(text);
  await waitFor(async () => (await input.getAttribute("value")) === text, "the typed confirmation");
}

export const uninstallButton = (card) =>
  card.buttons.find(([text]) => text === "Uninstall Core" || text === "Uninstall and delete data" || text === "Removing…");
