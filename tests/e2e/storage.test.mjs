// The page's local storage lives in the application's data folder and survives a restart.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import path from "node:path";
import { closePanel, displayForFile, e2eTest, identifier, newProfile, startPanel } from "./lib/harness.mjs";
import { storeOnDisk } from "./lib/pages.mjs";

const screen = displayForFile();

e2eTest("local storage survives a restart of the program", async (state) => {
  const profile = await newProfile("storage");
  const value = `kept ${Date.now()} ✓`;
  const first = await startPanel(state, screen.display, "storage", { profile });
  await storeOnDisk(first.driver, profile, "palvane.e2e", value);
  await closePanel(first.driver);

  const second = await startPanel(state, screen.display, "storage", { profile });
  assert.equal(await second.driver.executeScript("return localStorage.getItem('palvane.e2e');"), value);
  const webData = path.join(profile.data, identifier, "web");
  assert.ok((await readdir(webData)).length > 0, `website data in ${webData}`);
});
