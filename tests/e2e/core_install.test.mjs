// Core install from nothing, through palvane-invoke, on a Windows-like PC of the file's own.
import assert from "node:assert/strict";
import { readlink } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { freshInstallTexts, healthVersion, newCoreWorld } from "./lib/coreWorld.mjs";

let world;
before(async () => {
  world = await newCoreWorld("install");
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

test("installs Core from nothing, and again from what the first install left", async () => {
  const first = await world.invoke("core_install");
  assert.deepEqual(first.events, freshInstallTexts);
  const cabinet = path.join(world.profile, "Palvane", "Cabinet");
  assert.deepEqual(first.answer, {
    ok: true,
    value: `Palvane Core v1.4.0 is running. Data: ${cabinet}. Node.js: ${world.programNode}.`,
  });
  assert.equal(await readlink(path.join(world.home, "lib", "current")), path.join(world.home, "lib", "1.4.0"));
  assert.ok(world.taskExists(), "the task Palvane is registered");
  assert.equal(await healthVersion(), "1.4.0");

  const firstCalls = await world.toolCalls();
  assert.ok(firstCalls.some((call) => call.tool === "tar.exe"), "the release was unpacked");
  const coreTool = firstCalls.filter((call) => call.tool === "palvane");
  assert.equal(coreTool.length, 1);
  assert.deepEqual(coreTool[0].arguments, ["--home", world.home, "install", "--method", "windows-task", "--yes"]);
  assert.equal(coreTool[0].folder, world.home);
  assert.equal(coreTool[0].environment.PALVANE_HOME, world.home);
  assert.equal(coreTool[0].environment.NO_COLOR, "1");

  const layout = await world.invoke("core_layout");
  assert.equal(layout.answer.value.installed, true);
  assert.equal(layout.answer.value.packaged, true);

  await world.removeTask();
  assert.equal(await world.coreAnswers(), false);
  const callsBefore = (await world.toolCalls()).length;
  await world.release.clearLog();

  const second = await world.invoke("core_install");
  assert.deepEqual(
    second.events,
    freshInstallTexts.filter((text) => !text.startsWith("Downloading")),
  );
  assert.equal(second.answer.ok, true, second.answer.error);
  const tools = (await world.toolCalls()).slice(callsBefore).map((call) => call.tool);
  assert.ok(!tools.includes("tar.exe"), `no unpacking the second time: ${tools}`);
  const zipRequests = (await world.release.log()).filter((request) => request.path.endsWith(".zip"));
  assert.deepEqual(zipRequests, []);
  assert.equal(await healthVersion(), "1.4.0");
});
