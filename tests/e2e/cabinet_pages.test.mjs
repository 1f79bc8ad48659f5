// The home page, the cabinets list, a cabinet's page and the connection form in the real program,
// against fake Cores on this PC and on 127.0.0.2; effects are read at the fakes' request logs and
// in the page's local storage.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { startFakeCore } from "./lib/fakeCore.mjs";
import { e2eTest, run, startDisplay, startPanel, waitFor } from "./lib/harness.mjs";
import { choose, click, field, goHome, keepScreenshot, openCabinet, shown, typeInto } from "./lib/pages.mjs";

const LOCAL_UNAVAILABLE = "Palvane Core is not available on this computer. Install or start Core, then try again. ";
const REJECTED = "Authentication required or credentials rejected.";
const shareToken = `share-${"7".repeat(58)}`;
const remoteState = {
  auth: { required: true, bearer: ["tok-1"], basic: [{ username: "ann", password: " pw 1 " }] },
  sharing: { code: "123456", active: true, token: shareToken },
};

let screen;
let local;
let remote;
before(async () => {
  screen = await startDisplay();
  local = await startFakeCore();
  remote = await startFakeCore({ host: "127.0.0.2", state: remoteState });
});
after(() => {
  local?.stop();
  remote?.stop();
  screen?.stop();
});

const waitShown = (driver, what, check) =>
  waitFor(async () => {
    const now = await shown(driver);
    return check(now) && now;
  }, what);

const savedList = (now) => JSON.parse(now.saved ?? "[]");

// A saved connection's page, once the list is written too: that happens after the page is drawn.
const savedPage = (driver, name) =>
  waitShown(driver, `the page of ${name}`, (now) => now.page === name && savedList(now).some((record) => record.name === name));

e2eTest("a first run: the two doors, this PC refused while its Core fails, then used", async (state) => {
  await local.reset({ faults: { health: { status: 503, json: { error: "Starting." } } } });
  const { driver } = await startPanel(state, screen.display, "first-run");
  const first = await waitShown(driver, "the empty list", (now) => now.saved === "[]");
  assert.deepEqual(first.doors, [
    ["Use Palvane on this PC", "Connect to an existing local Core installation"],
    ["Connect to another computer", "Use its temporary six-digit sharing code"],
  ]);
  assert.deepEqual([first.page, first.errors, first.summary], ["Let's Get Palvane", [], []]);
  await keepScreenshot(driver, "home-first-run-light");

  await click(driver, "Use Palvane on this PCConnect to an existing local Core installation");
  const refused = await waitShown(driver, "the refusal", (now) => now.errors.length > 0);
  assert.ok(refused.errors[0].startsWith(LOCAL_UNAVAILABLE), refused.errors[0]);
  assert.ok(refused.errors[0].length > LOCAL_UNAVAILABLE.length + 1, refused.errors[0]);
  assert.equal(refused.saved, "[]");

  await local.reset({});
  await click(driver, "Use Palvane on this PCConnect to an existing local Core installation");
  const page = await waitShown(driver, "this PC's cabinet page", (now) => now.page === "On this PC" && now.details[2]?.[1] !== "—" && savedList(now).length === 1);
  const details = Object.fromEntries(page.details);
  assert.equal(details["Core version"], "1.4.0");
  assert.match(details["Round trip"], /^\d+ ms$/);
  assert.equal(details.Documents, "12");
  assert.equal(details.Authentication, "None");
  assert.deepEqual(savedList(page), [{ id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" }]);
  await waitShown(driver, "the header", (now) => /^Ready · \d+ ms$/.test(now.health));
  await keepScreenshot(driver, "cabinet-light");

  await goHome(driver);
  const home = await waitShown(driver, "the summary", (now) => now.summary.length === 4);
  assert.deepEqual(home.doors[0], ["Cabinets", "1 of 1 available"]);
  assert.deepEqual(home.summary, [
    ["On this PC", "Healthy"],
    ["Storage", "Ready · sqlite"],
    ["Search by meaning", "Off · keyword search only"],
    ["Tabulet", "On · 2 boxes"],
  ]);
  await keepScreenshot(driver, "home-light");
});

const remoteRequests = async () => (await remote.requests()).filter((request) => request.path === "/health");

async function newConnection(driver, name, address) {
  await goHome(driver);
  await driver.executeScript("document.querySelector('[aria-label=\"Palvane home\"]').click();");
  const now = await shown(driver);
  if (savedList(now).length === 0) {
    await click(driver, "Connect to another computerUse its temporary six-digit sharing code");
  } else {
    await driver.executeScript("[...document.querySelectorAll('.home-door')].find((door) => door.textContent.startsWith('Cabinets')).click();");
    await click(driver, "Connect another cabinet");
  }
  await waitShown(driver, "the form", (shownNow) => shownNow.page === "Connect a cabinet");
  await typeInto(driver, "Name", name);
  await typeInto(driver, "API address", address);
}

e2eTest("a remote cabinet: by token, by user name and password, by a pairing code", async (state) => {
  await remote.reset(remoteState);
  const { driver } = await startPanel(state, screen.display, "remote");
  await waitShown(driver, "the page", (now) => now.saved === "[]");

  // A wrong token: the native sentence in the form, every field kept.
  await newConnection(driver, "Remote", "http://127.0.0.2:7437/");
  await choose(driver, "Authentication", "Cabinet token");
  await keepScreenshot(driver, "form-new-light");
  await typeInto(driver, "Cabinet token", "wrong", { submit: true });
  const wrong = await waitShown(driver, "the rejection", (now) => now.formError !== null);
  assert.equal(wrong.formError, REJECTED);
  assert.equal(await (await field(driver, "Cabinet token")).getAttribute("value"), "wrong");
  assert.equal(await (await field(driver, "API address")).getAttribute("value"), "http://127.0.0.2:7437/");
  assert.equal(wrong.saved, "[]");

  await typeInto(driver, "Cabinet token", "tok-1", { submit: true });
  const saved = await savedPage(driver, "Remote");
  const [entry] = savedList(saved);
  assert.deepEqual({ ...entry, id: undefined }, { id: undefined, name: "Remote", endpoint: "http://127.0.0.2:7437", kind: "memory", authenticated: true, authMode: "bearer" });
  const bearer = await waitFor(async () => (await remoteRequests()).find((request) => request.headers.authorization === "Bearer tok-1"), "a probe with the token");
  assert.ok(bearer);
  assert.equal(saved.storage.includes("tok-1"), false);

  // User name and password, spaces and all.
  await newConnection(driver, "Remote basic", "http://127.0.0.2:7437");
  await choose(driver, "Authentication", "Username and password");
  await keepScreenshot(driver, "form-basic-light");
  await typeInto(driver, "Username", "ann");
  await typeInto(driver, "Password", " pw 1 ", { submit: true });
  const basic = await savedPage(driver, "Remote basic");
  assert.equal(Object.fromEntries(basic.details).Authentication, "Saved credential");
  const expected = `Basic ${Buffer.from("ann: pw 1 ").toString("base64")}`;
  await waitFor(async () => (await remoteRequests()).some((request) => request.headers.authorization === expected), "a probe with the password");
  assert.equal(basic.storage.includes("pw 1"), false);

  // Five digits stop at the field's own rule, and an address with a user name at the form's.
  await newConnection(driver, "Paired", "http://127.0.0.2:7437");
  await choose(driver, "Authentication", "Temporary six-digit code");
  await keepScreenshot(driver, "form-pairing-light");
  const before = (await remote.requests()).length;
  const code = await typeInto(driver, "Pairing code", "12345", { submit: true });
  assert.equal(await driver.executeScript("return arguments[0].validity.valid;", code), false);
  await typeInto(driver, "API address", "http://ann@127.0.0.2:7437");
  await typeInto(driver, "Pairing code", "12 34 56", { submit: true });
  const refused = await waitShown(driver, "the address rule", (now) => now.formError !== null);
  assert.equal(refused.formError, "Use an HTTP or HTTPS API address without embedded credentials.");
  assert.equal(await code.getAttribute("value"), "123456");
  // Only the background probes of the saved cabinets reached the fake meanwhile.
  assert.deepEqual((await remote.requests()).slice(before).filter((request) => request.path !== "/health"), []);

  await typeInto(driver, "API address", "http://127.0.0.2:7437", { submit: true });
  const paired = await savedPage(driver, "Paired");
  assert.equal(Object.fromEntries(paired.details).Authentication, "Paired cabinet access");
  await waitFor(async () => (await remoteRequests()).some((request) => request.headers["x-palvane-client-token"] === shareToken), "a probe with the share token");
  assert.equal(paired.storage.includes(shareToken), false);
  assert.deepEqual(savedList(paired).map((record) => [record.name, record.authMode]), [["Remote", "bearer"], ["Remote basic", "basic"], ["Paired", "pairing"]]);

  // Edit keeps the credential, the id and the mode, moves the entry last and leads back.
  const id = savedList(paired)[0].id;
  await openCabinet(driver, "Remote");
  await click(driver, "Edit connection");
  await waitShown(driver, "the edit form", (now) => now.page === "Edit connection");
  await keepScreenshot(driver, "form-edit-light");
  assert.equal(await driver.executeScript("return arguments[0].selectedOptions[0].textContent;", await field(driver, "Authentication")), "Keep saved credential");
  await typeInto(driver, "Name", "Remote again", { submit: true });
  const edited = await savedPage(driver, "Remote again");
  assert.deepEqual(savedList(edited).at(-1), { id, name: "Remote again", endpoint: "http://127.0.0.2:7437", kind: "memory", authenticated: true, authMode: "bearer" });

  // No authentication, once the cabinet asks for none: "None", and probes without the token.
  await remote.configure({ auth: { required: false } });
  await click(driver, "Edit connection");
  await waitShown(driver, "the edit form", (now) => now.page === "Edit connection");
  await choose(driver, "Authentication", "No authentication");
  await typeInto(driver, "Name", "Remote open", { submit: true });
  const open = await savedPage(driver, "Remote open");
  assert.equal(Object.fromEntries(open.details).Authentication, "None");
  assert.deepEqual(savedList(open).at(-1), { id, name: "Remote open", endpoint: "http://127.0.0.2:7437", kind: "memory", authenticated: false });
  // Probes of the open entry carry nothing; once one has come, a fresh refresh sends no token.
  const bare = (request) => request.headers.authorization === undefined && request.headers["x-palvane-client-token"] === undefined;
  await waitFor(async () => (await remoteRequests()).some(bare), "a probe without a credential");
  // The button is disabled while a refresh of the page's own runs, and a click then does nothing:
  // count, then click once it is enabled, so that what follows is this one refresh.
  let seen = 0;
  await waitFor(async () => {
    seen = (await remoteRequests()).length;
    return driver.executeScript(
      "const button = document.querySelector('[aria-label=\"Refresh cabinets\"]'); if (button.disabled) return false; button.click(); return true;",
    );
  }, "the refresh button to take a click");
  const fresh = await waitFor(async () => {
    const now = (await remoteRequests()).slice(seen);
    return now.length >= 3 && now.slice(0, 3);
  }, "a refresh of the three remote entries");
  assert.equal(fresh.filter((request) => request.headers.authorization === "Bearer tok-1").length, 0);
  assert.equal(fresh.filter(bare).length, 1);
});

e2eTest("Keep after the saved credential was removed from the keyring asks for it again", async (state) => {
  await remote.reset(remoteState);
  const { driver } = await startPanel(state, screen.display, "keep-missing");
  await waitShown(driver, "the page", (now) => now.saved === "[]");
  await newConnection(driver, "Remote", "http://127.0.0.2:7437");
  await choose(driver, "Authentication", "Cabinet token");
  await typeInto(driver, "Cabinet token", "tok-1", { submit: true });
  const saved = await savedPage(driver, "Remote");
  const [entry] = savedList(saved);
  const cleared = await run("secret-tool", ["clear", "service", "Palvane Companion", "user", `${entry.id}|${entry.endpoint}`]);
  assert.equal(cleared.code, 0, cleared.stderr);

  await click(driver, "Edit connection");
  await waitShown(driver, "the edit form", (now) => now.page === "Edit connection");
  await typeInto(driver, "Name", "Remote renamed", { submit: true });
  const missing = await waitShown(driver, "the native sentence", (now) => now.formError !== null);
  assert.equal(missing.formError, "The saved credential is missing. Enter it again to reconnect.");
  assert.deepEqual(savedList(missing), [entry]);
});
