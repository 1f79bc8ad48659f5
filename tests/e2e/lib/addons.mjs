// The add-ons page as a user reaches and reads it: the way there, and each card's texts, bar and
// buttons.
import { waitFor } from "./harness.mjs";
import { goHome, reloadAfter, waitForSavedList } from "./pages.mjs";

// From anywhere: home's Add-ons row, or, with nothing saved, Settings' Browse add-ons.
export async function openAddons(driver) {
  await goHome(driver);
  await driver.executeScript(
    `const row = [...document.querySelectorAll('.home-agents')].find((button) => button.querySelector(':scope > span')?.textContent === 'Add-ons');
     if (row) { row.click(); return; }
     document.querySelector('[aria-label="Settings"]').click();`,
  );
  // Either page is drawn on the next render; from Settings one more click leads on.
  await waitFor(
    () =>
      driver.executeScript(
        `if (document.querySelector('main h1')?.textContent === 'Add-ons') return true;
         const link = [...document.querySelectorAll('main button.cabinet-row')].find((button) => button.querySelector('strong')?.textContent === 'Browse add-ons');
         link?.click();
         return false;`,
      ),
    "the add-ons page",
  );
}

export const addonsShown = (driver) =>
  driver.executeScript(`const text = (element) => element?.textContent ?? null;
    return {
      page: text(document.querySelector('main h1')),
      lead: text(document.querySelector('main .page-heading p:not(.eyebrow)')),
      notice: text(document.querySelector('main .notice')),
      alerts: [...document.querySelectorAll('main [role="alert"]')].map(text),
      catalogHeading: text(document.querySelector('main .section-heading h2')),
      checking: text(document.querySelector('main .empty-note')),
      overflow: document.querySelector('main').scrollWidth - document.querySelector('main').clientWidth,
      cards: [...document.querySelectorAll('main section.addon')].map((card) => {
        const bar = card.querySelector('.progress-bar');
        return {
          name: text(card.querySelector('.addon-title strong')),
          summary: text(card.querySelector('.addon-title small')),
          badge: text(card.querySelector('.badge')),
          description: text(card.querySelector('.addon-description')),
          lines: [...card.querySelectorAll('.detail-line')].map((line) => [...line.children].map(text)),
          progress: bar ? { width: bar.style.width, indeterminate: bar.classList.contains('indeterminate'), line: text(card.querySelector('.addon-progress small')) } : null,
          jobError: text(card.querySelector('.addon-error')),
          buttons: [...card.querySelectorAll('button')].map((button) => [button.textContent, button.disabled]),
          note: text(card.querySelector('.addon-note')),
        };
      }),
    };`);

// Waits until the page shows what `check` accepts; gives that view.
export const waitAddons = (driver, what, check, options) =>
  waitFor(
    async () => {
      const now = await addonsShown(driver);
      return check(now) && now;
    },
    what,
    options,
  );

export const cardNamed = (view, name) => view.cards.find((card) => card.name === name);

// Clicks the button of the card named `name` whose text is `text`.
export const clickInCard = (driver, name, text) =>
  driver.executeScript(
    `const card = [...document.querySelectorAll('main section.addon')].find((section) => section.querySelector('.addon-title strong')?.textContent === arguments[0]);
     const button = card && [...card.querySelectorAll('button')].find((candidate) => candidate.textContent === arguments[1]);
     if (!button) throw new Error('no button ' + JSON.stringify(arguments[1]) + ' on the card ' + JSON.stringify(arguments[0]));
     button.click();`,
    name,
    text,
  );

// Replaces the saved connections and loads the page again, as a later start of the panel would.
export async function saveConnections(driver, list) {
  await waitForSavedList(driver);
  await reloadAfter(driver, "localStorage.setItem('palvane.connections.v2', JSON.stringify(arguments[0]));", list);
}
