// The content security policy of the panel's page, and its navigation kept on its own origin.
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { e2eTest, startDisplay, startPanel, waitForOwnPage } from "./lib/harness.mjs";
import { startServer } from "./lib/servers.mjs";

let screen;
let elsewhere;
before(async () => {
  screen = await startDisplay();
  elsewhere = await startServer((request, response) => {
    response.setHeader("Access-Control-Allow-Origin", "*");
    response.end("reached");
  });
});
after(async () => {
  screen.stop();
  await elsewhere.stop();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

e2eTest("the policy blocks inline script, eval and requests to other origins", async (state) => {
  const { driver } = await startPanel(state, screen.display, "policy");
  const seen = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const elsewhere = arguments[0];
     const violations = [];
     document.addEventListener("securitypolicyviolation", (event) =>
       violations.push(event.effectiveDirective));
     const result = {};

     const inline = document.createElement("script");
     inline.textContent = "window.__inlineRan = true;";
     document.head.append(inline);
     result.inlineRan = window.__inlineRan === true;

     try {
       eval("1 + 1");
       result.evalRan = true;
     } catch (error) {
       result.evalRan = false;
       result.evalError = error.name;
     }

     const image = new Image();
     const imageDone = new Promise((resolve) => {
       image.onload = () => resolve("loaded");
       image.onerror = () => resolve("error");
     });
     image.src = elsewhere + "/image.png";

     const script = document.createElement("script");
     const scriptDone = new Promise((resolve) => {
       script.onload = () => resolve("loaded");
       script.onerror = () => resolve("error");
     });
     script.src = elsewhere + "/script.js";
     document.head.append(script);

     (async () => {
       try {
         await fetch(elsewhere + "/fetch");
         result.fetch = "reached";
       } catch (error) {
         result.fetch = error.name;
       }
       result.image = await imageDone;
       result.script = await scriptDone;
       await new Promise((resolve) => setTimeout(resolve, 300));
       result.violations = violations;
       done(result);
     })();`,
    elsewhere.origin,
  );
  assert.equal(seen.inlineRan, false);
  assert.equal(seen.evalRan, false);
  assert.equal(seen.evalError, "EvalError");
  assert.equal(seen.fetch, "TypeError");
  assert.equal(seen.image, "error");
  assert.equal(seen.script, "error");
  for (const directive of ["script-src-elem", "script-src", "connect-src", "img-src"]) {
    assert.ok(seen.violations.includes(directive), `a violation of ${directive}: ${seen.violations}`);
  }
  assert.deepEqual(elsewhere.requests, [], "nothing reached the other origin");
});

e2eTest("the page cannot navigate away from its origin or open windows", async (state) => {
  const { driver } = await startPanel(state, screen.display, "navigation");
  const opened = await driver.executeScript(`
    const popup = window.open(arguments[0] + "/popup");
    return popup === null;`, elsewhere.origin);
  assert.equal(opened, true, "window.open gave no window");
  await driver.executeScript("location.href = arguments[0] + '/away';", elsewhere.origin);
  await pause(1000);
  await waitForOwnPage(driver);
  assert.equal(await driver.getCurrentUrl(), "palvane://localhost/index.html");
  assert.deepEqual((await driver.getAllWindowHandles()).length, 1);

  // A refused navigation is no loss: the same page, with its state, is still there.
  await driver.executeScript("window.__stillHere = 42; location.href = 'data:text/html,away';");
  await pause(500);
  assert.equal(await driver.executeScript("return window.__stillHere"), 42);
  assert.deepEqual(elsewhere.requests, []);
});
