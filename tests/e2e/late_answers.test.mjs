// Answers that come after the user has moved on, in the real program: a connection form left
// while its check runs, and a Core install from Settings left while it runs. The answer is kept,
// and the page the user went on to stays as they left it.
import assert from "node:assert/strict";
import http from "node:http";
import { after, before } from "node:test";

import { newCoreWorld } from "./lib/coreWorld.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { choose, click, field, shown, typeInto } from "./lib/pages.mjs";
import { coreCard, installing, openSettings, waitCard } from "./lib/settings.mjs";

const heldAddress = "http://127.0.0.3:7437";

// A cabinet whose health answers wait until the test lets them go.
function startHeldCabinet() {
  const waiting = [];
  const requests = [];
  let held = true;
  const answer = (res) => {
    res.writeHead(200, { "content-type": "application/json" });
    res.end(JSON.stringify({ ok: true, version: "1.4.0", storage: { ok: true } }));
  };
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    if (req.url !== "/health") {
      res.writeHead(404).end();
    } else if (held) {
      waiting.push(res);
    } else {
      answer(res);
    }
  });
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.listen(7437, "127.0.0.3", () =>
      resolve({
        requests: () => [...requests],
        release: () => {
          held = false;
          waiting.splice(0).forEach(answer);
        },
        stop: () => server.close(),
      }),
    );
  });
}

let screen;
let cabinet;
let world;
before(async () => {
  screen = await startDisplay();
  cabinet = await startHeldCabinet();
  world = await newCoreWorld("late-answers");
  await world.release.publish({ version: "1.4.0" });
});
after(async () => {
  cabinet?.stop();
  await world?.end();
  screen?.stop();
});

const saved = (now) => JSON.parse(now.saved ?? "[]");
const waitShown = (driver, what, check, options) =>
  waitFor(
    async () => {
      const now = await shown(driver);
      return check(now) && now;
    },
    what,
    options,
  );

e2eTest("a connection form left while it checks: the connection is saved, the new form and what was typed stay", async (state) => {
  const { driver } = await startPanel(state, screen.display, "form-left");
  await waitShown(driver, "the empty list", (now) => now.saved === "[]");
  await click(driver, "Connect to another computerUse its temporary six-digit sharing code");
  await waitShown(driver, "the form", (now) => now.page === "Connect a cabinet");
  await typeInto(driver, "Name", "Held");
  await typeInto(driver, "API address", heldAddress, { submit: true });
  await waitFor(() => cabinet.requests().includes("/health"), "the check to reach the cabinet");
  assert.equal(await driver.executeScript("return document.querySelector('.connection-form .primary-button').textContent;"), "Checking connection…");

  // Back is not part of the form, so it can be used while the check runs.
  await driver.executeScript("document.querySelector('main .back').click();");
  await waitShown(driver, "the cabinets page", (now) => now.page === "Cabinets");
  await click(driver, "Connect another cabinet");
  await waitShown(driver, "a new form", (now) => now.page === "Connect a cabinet");
  await typeInto(driver, "Name", "Typed meanwhile");
  await choose(driver, "Authentication", "Cabinet token");
  await typeInto(driver, "Cabinet token", "tok-typed");

  cabinet.release();
  const after = await waitShown(driver, "the first connection saved", (now) => saved(now).length > 0);
  assert.deepEqual(
    saved(after).map(({ name, endpoint, kind, authenticated }) => ({ name, endpoint, kind, authenticated })),
    [{ name: "Held", endpoint: heldAddress, kind: "memory", authenticated: false }],
  );
  assert.equal(after.page, "Connect a cabinet");
  assert.equal(after.formError, null);
  assert.equal(await (await field(driver, "Name")).getAttribute("value"), "Typed meanwhile");
  assert.equal(await (await field(driver, "Cabinet token")).getAttribute("value"), "tok-typed");
});

e2eTest(
  "a Core install from Settings with nothing saved, left while it runs: this PC is connected and home stays",
  async (state) => {
    const { driver } = await startPanel(state, screen.display, "install-left", { env: world.programEnv });
    await openSettings(driver);
    await waitCard(driver, "the install block", (card) => installing(card) && card.buttons.some(([text]) => text === "Install Palvane Core"));
    // In one script, so that the install's answer cannot come before the user has left.
    await driver.executeScript(
      `[...document.querySelectorAll('#core button')].find((button) => button.textContent === 'Install Palvane Core').click();
       document.querySelector('[aria-label="Palvane home"]').click();`,
    );
    const home = await waitFor(
      async () => {
        const now = await shown(driver);
        return saved(now).length > 0 && now;
      },
      "this PC connected",
      { timeout: 150000 },
    );
    assert.deepEqual(saved(home), [{ id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" }]);
    assert.equal(home.page, "Let's Get Palvane");
    assert.equal(await driver.executeScript("return localStorage.getItem('palvane.activeCabinet');"), "local");
    assert.equal(await coreCard(driver), null);
  },
  { timeout: 240000 },
);
