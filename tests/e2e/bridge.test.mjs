// The panel's page, its command bridge and its events, with the real program and web view.
import assert from "node:assert/strict";
import {
  displayForFile,
  e2eTest,
  invoke,
  postRaw,
  program,
  run,
  startPanel,
  toolCalls,
  visiblePanelWindows,
  waitFor,
  waitForOwnPage,
} from "./lib/harness.mjs";
import { startServer } from "./lib/servers.mjs";

const screen = displayForFile();

const panel = (state, name, args = []) => startPanel(state, screen.display, name, { args });

e2eTest("the page comes from the embedded files and the bridge answers commands", async (state) => {
  const core = await startServer((request, response) => {
    response.statusCode = request.url === "/health" ? 200 : 404;
    response.end("{}");
  });
  state.defer(() => core.stop());
  const { driver } = await panel(state, "page");

  const page = await driver.executeScript(`return {
    href: location.href,
    secure: window.isSecureContext,
    title: document.title,
    drawn: document.getElementById("root").children.length > 0,
    resources: [
      ...[...document.scripts].map((script) => script.src),
      ...[...document.styleSheets].map((sheet) => sheet.href),
      ...[...document.images].map((image) => image.currentSrc),
    ].filter(Boolean),
    styled: [...document.styleSheets].every((sheet) => sheet.cssRules.length > 0),
    uuid: typeof crypto.randomUUID(),
  };`);
  assert.equal(page.href, "palvane://localhost/index.html");
  assert.equal(page.secure, true);
  assert.equal(page.title, "Palvane");
  assert.equal(page.drawn, true, "the page's script drew the panel");
  assert.equal(page.styled, true, "every stylesheet applies");
  assert.equal(page.uuid, "string");
  assert.ok(page.resources.length >= 2, "a script and a stylesheet at least");
  for (const resource of page.resources) {
    assert.match(resource, /^palvane:\/\/localhost\//);
  }

  // Member order as the page receives it, before the driver hands the value over.
  const health = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__PALVANE__.invoke("palvane_health", { endpoint: arguments[0] }).then(
       (value) => done({ keys: Object.keys(value), value }), (error) => done({ error }));`,
    core.origin + "/",
  );
  assert.deepEqual(health.keys, ["ok", "latencyMs", "label"]);
  assert.equal(health.value.ok, true);
  assert.equal(health.value.label, "Connected");
  assert.equal(typeof health.value.latencyMs, "number");
  assert.deepEqual(core.requests, ["/health"]);

  assert.deepEqual(await invoke(driver, "nope", {}), { ok: false, error: "Command nope not found" });
  assert.deepEqual(await invoke(driver, "Palvane_health", { endpoint: core.origin }), {
    ok: false,
    error: "Command Palvane_health not found",
  });
  assert.deepEqual(await invoke(driver, "palvane_health", {}), {
    ok: false,
    error:
      "invalid args `endpoint` for command `palvane_health`: command palvane_health missing required key endpoint",
  });
});

e2eTest("a call without this run's key is refused before any command runs", async (state) => {
  const { driver, profile } = await panel(state, "key");
  const open = { cmd: "open_console", args: { endpoint: "http://127.0.0.1:9/" } };
  for (const message of [{ ...open, key: "0".repeat(64) }, open, { ...open, key: null }]) {
    assert.deepEqual(await postRaw(driver, message), {
      ok: false,
      error: "Call refused: the call key is wrong.",
    });
  }
  // The bridge shows only its two functions, and no global of the page holds a key.
  const exposed = await driver.executeScript(`return {
    members: Object.keys(window.__PALVANE__),
    keys: Object.getOwnPropertyNames(window).filter((name) => {
      try { return /^[0-9a-f]{64}$/.test(String(window[name])); } catch { return false; }
    }),
  };`);
  assert.deepEqual(exposed, { members: ["invoke", "dispatchEvent"], keys: [] });
  assert.deepEqual(await toolCalls(profile, "explorer.exe"), [], "explorer.exe was never started");
});

e2eTest("a call from a page of another origin is refused", async (state) => {
  const foreign = await startServer((request, response) => {
    response.setHeader("Content-Type", "text/html");
    response.end("<!doctype html><title>elsewhere</title><p>elsewhere</p>");
  });
  state.defer(() => foreign.stop());
  const { driver } = await panel(state, "origin", [`--automation-foreign-origin=${foreign.origin}`]);

  await driver.get(`${foreign.origin}/page.html`);
  await waitFor(async () => (await driver.getTitle()) === "elsewhere", "the other page");
  assert.equal(await driver.executeScript("return typeof window.__PALVANE__"), "undefined");
  const refused = await postRaw(driver, {
    key: "0".repeat(64),
    cmd: "palvane_health",
    args: { endpoint: "x" },
  });
  assert.deepEqual(refused, { ok: false, error: "Call refused: the page is not the panel's own." });

  await driver.get("palvane://localhost/index.html");
  await waitForOwnPage(driver);
  const health = await invoke(driver, "palvane_health", { endpoint: "http://127.0.0.1:9" });
  assert.deepEqual(health, { ok: true, value: { ok: false, latencyMs: null, label: "Offline" } });
});

// The page's own event code may put its function back at any time; a round only counts while
// the test's recorder stayed in place.
function eventRound(driver, payload) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const payload = arguments[0];
     const bridge = window.__PALVANE__;
     const previous = bridge.dispatchEvent;
     const seen = [];
     const recorder = (name, json) => {
       if (name === "e2e-probe") seen.push(JSON.parse(json));
       else if (typeof previous === "function") previous(name, json);
     };
     const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
     (async () => {
       bridge.dispatchEvent = recorder;
       const eventId = await bridge.invoke("plugin:event|listen",
         { event: "e2e-probe", target: { kind: "Any" }, handler: 1 });
       await bridge.invoke("automation|emit", { event: "e2e-probe", payload });
       for (let i = 0; i < 100 && seen.length === 0; i++) await pause(50);
       await pause(500);
       const whileListening = seen.length;
       await bridge.invoke("plugin:event|unlisten", { event: "e2e-probe", eventId });
       await bridge.invoke("automation|emit", { event: "e2e-probe", payload });
       await pause(800);
       const intact = bridge.dispatchEvent === recorder;
       bridge.dispatchEvent = previous;
       return { intact, whileListening, afterUnlisten: seen.length - whileListening, payloads: seen };
     })().then(done, (error) => done({ error: String(error) }));`,
    payload,
  );
}

e2eTest("an event from the native side reaches its listener once, and none after unlisten", async (state) => {
  const { driver } = await panel(state, "events");
  // Text that would break out of a script if it were pasted into one.
  const payload = { text: "</script><b>\"'\\\u2028`${x}", n: 7, list: [null, true] };
  let round;
  for (let attempt = 0; attempt < 3; attempt++) {
    round = await eventRound(driver, payload);
    if (round.intact) {
      break;
    }
  }
  assert.equal(round.error, undefined);
  assert.equal(round.intact, true);
  assert.equal(round.whileListening, 1);
  assert.equal(round.afterUnlisten, 0);
  assert.deepEqual(round.payloads, [payload]);
});

e2eTest("hide_panel hides the window, the page runs on, and a second start shows it", async (state) => {
  const { driver, env } = await panel(state, "hide");
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the panel to show");
  assert.deepEqual(await invoke(driver, "hide_panel"), { ok: true, value: null });
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 0, "the panel to hide");
  assert.deepEqual(await invoke(driver, "hide_panel"), { ok: true, value: null });
  const health = await invoke(driver, "palvane_health", { endpoint: "http://127.0.0.1:9" });
  assert.equal(health.ok, true);

  // A later start with any arguments only shows the running copy's panel.
  const second = await run(program, ["--from", "a launcher"], { env });
  assert.equal(second.code, 0, second.stderr);
  await waitFor(async () => (await visiblePanelWindows(screen.display)).length === 1, "the panel to show again");
});
