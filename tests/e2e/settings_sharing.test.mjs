// Settings' sharing section against the fake Core on this PC: sharing for 3 minutes, the pairing
// code with its address and expiry, the invitation on the X clipboard, another computer pairing,
// another code, and the stop; the reads while Settings is shown, hidden or not, and none once it is
// left or without a connection on this PC; a start the Core refuses.
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { saveConnections } from "./lib/addons.mjs";
import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { click, goHome } from "./lib/pages.mjs";
import { clipboardText, onThisPc, openSettings, press, sharingRequests, sharingShown, waitShown } from "./lib/settingsSharing.mjs";

const POLL_MS = 5000;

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

const waitSharing = (driver, what, check, options) => waitShown(sharingShown, driver, what, check, options);
const reads = async () => (await sharingRequests(local)).filter(([method]) => method === "GET").length;
const buttonTexts = (view) => view.buttons.map(([text]) => text);

async function connectedSettings(state, name) {
  const { driver } = await startPanel(state, screen.display, name);
  await saveConnections(driver, [onThisPc]);
  await openSettings(driver);
  return driver;
}

e2eTest("shares for 3 minutes, copies the invitation, shows a paired computer, opens another code and stops", async (state) => {
  await local.reset();
  const driver = await connectedSettings(state, "settings-sharing");
  await waitSharing(driver, "the offer to share", (now) => buttonTexts(now).includes("Share this cabinet"));

  await click(driver, "Share this cabinet");
  const pairing = await waitSharing(driver, "the pairing view", (now) => now.code !== null);
  const { sharing } = await local.state();
  assert.match(sharing.code, /^\d{6}$/);
  assert.deepEqual(pairing.code, ["group", `Pairing code ${sharing.code}`, sharing.code]);
  assert.equal(pairing.address, "http://192.168.1.20:7437");
  const clock = await driver.executeScript(
    "return new Date(arguments[0]).toLocaleTimeString([], { hour: 'numeric', minute: '2-digit' });",
    sharing.expiresAt,
  );
  assert.match(clock, /^\d{1,2}:\d{2}/);
  assert.deepEqual(pairing.help, [`Enter this code on the other computer before ${clock}. Its registered connection remains available afterward.`]);
  assert.deepEqual(buttonTexts(pairing), ["Copy invite", "Stop network sharing"]);
  const [start] = (await sharingRequests(local)).filter(([method]) => method === "POST");
  assert.deepEqual(JSON.parse(start[1]), { minutes: 3 });

  // The button's texts as the page draws them, so that a slow look cannot miss "Copied".
  await driver.executeScript(`const button = document.querySelector('main .share-address ~ button');
    window.__inviteTexts = [];
    new MutationObserver(() => {
      if (button.textContent !== window.__inviteTexts.at(-1)) window.__inviteTexts.push(button.textContent);
    }).observe(button, { subtree: true, childList: true, characterData: true });`);
  await press(driver, "Copy invite");
  const inviteTexts = () => driver.executeScript("return window.__inviteTexts;");
  await waitFor(async () => (await inviteTexts()).length === 2, "Copied, then Copy invite again");
  assert.deepEqual(await inviteTexts(), ["Copied", "Copy invite"]);
  assert.equal(await clipboardText(screen.display), `http://192.168.1.20:7437\n${sharing.code}`);

  // Another computer trades the code for its token, and the Core closes pairing, still shared.
  const paired = await fetch(`${local.origin}/pair`, { method: "POST", headers: { "x-palvane-share-code": sharing.code } });
  assert.equal(paired.status, 200);
  const { sharing: after } = await local.state();
  await local.configure({ sharing: { ...after, code: null, expiresAt: null } });
  const shared = await waitSharing(driver, "the shared view", (now) => now.lines.length > 0, { timeout: 3 * POLL_MS });
  assert.deepEqual(shared.lines, [
    ["Network access", "Shared"],
    ["Paired computers", "1"],
  ]);
  assert.equal(shared.address, "http://192.168.1.20:7437");
  assert.deepEqual(shared.buttons, [
    ["Allow another computer", false],
    ["Stop network sharing", false],
  ]);

  await click(driver, "Allow another computer");
  const again = await waitSharing(driver, "another code", (now) => now.code !== null);
  assert.equal(again.code[2], (await local.state()).sharing.code);

  await click(driver, "Stop network sharing");
  const stopped = await waitSharing(driver, "the offer to share again", (now) => buttonTexts(now).includes("Share this cabinet"));
  assert.deepEqual(stopped.alerts, []);
  assert.deepEqual(
    (await sharingRequests(local)).filter(([method]) => method !== "GET"),
    [
      ["POST", '{"minutes":3}'],
      ["POST", '{"minutes":3}'],
      ["DELETE", ""],
    ],
  );
  assert.equal((await local.state()).sharing.active, false);
});

e2eTest("reads every 5 seconds while Settings is shown, also with the Core silent and the section hidden, and stops once it is left", async (state) => {
  await local.reset();
  const driver = await connectedSettings(state, "settings-sharing-reads");
  // Three reads more, each noted when it is first seen: they come no faster than one per 5 seconds
  // (a late timer only spaces them more; the margin is for noting them late).
  const before = await reads();
  const seen = [];
  await waitFor(async () => {
    const count = await reads();
    while (before + seen.length < count) {
      seen.push(Date.now());
    }
    return seen.length >= 3;
  }, "three more reads", { interval: 100, timeout: 6 * POLL_MS });
  assert.ok(seen[2] - seen[0] >= 2 * POLL_MS - 2500, `reads seen at ${seen.map((time) => time - seen[0])}`);

  await local.configure({ faults: { health: { status: 503 } } });
  await driver.executeScript("document.querySelector('[aria-label=\"Refresh cabinets\"]').click();");
  await waitFor(() => driver.executeScript("return document.querySelector('#core.needs-core') !== null;"), "the silent Core");
  assert.equal(await sharingShown(driver), null);
  const hidden = await reads();
  await waitFor(async () => (await reads()) > hidden, "a read with the section hidden", { timeout: 3 * POLL_MS });
  assert.equal(await sharingShown(driver), null);

  // One read sent as the page was left may still arrive; reads going on would bring two.
  await goHome(driver);
  const left = await reads();
  await sleep(2 * POLL_MS + 1000);
  assert.ok((await reads()) - left <= 1);
});

e2eTest("asks nothing without a connection on this PC, and offers to use the Core there", async (state) => {
  await local.reset();
  const { driver } = await startPanel(state, screen.display, "settings-sharing-unconnected");
  await openSettings(driver);
  const offer = await waitSharing(driver, "the offer to connect", (now) => now.buttons.length > 0);
  assert.deepEqual(offer.help, ["Palvane Core is not connected on this computer. Connecting does not install or create a cabinet."]);
  assert.deepEqual(offer.buttons, [["Use existing Palvane on this PC", false]]);
  await sleep(POLL_MS + 1000);
  assert.deepEqual(await sharingRequests(local), []);

  await click(driver, "Use existing Palvane on this PC");
  await waitSharing(driver, "the offer to share", (now) => buttonTexts(now).includes("Share this cabinet"));
  assert.ok((await reads()) >= 1);
});

e2eTest("a start the Core refuses shows the native text and offers the start again", async (state) => {
  await local.reset({ faults: { "sharing-start": { status: 404, json: { error: "Not Found" } } } });
  const driver = await connectedSettings(state, "settings-sharing-refused");
  await waitSharing(driver, "the offer to share", (now) => buttonTexts(now).includes("Share this cabinet"));
  await click(driver, "Share this cabinet");
  const refused = await waitSharing(driver, "the refusal", (now) => now.alerts.length > 0);
  assert.deepEqual(refused.alerts, ["This service does not expose this feature at the supplied API address."]);
  assert.deepEqual(refused.buttons, [["Share this cabinet", false]]);
});
