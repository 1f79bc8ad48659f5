// Core uninstall, keeping the data and deleting it: the road from nothing and back.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { listing, newCoreWorld } from "./lib/coreWorld.mjs";

let world;
let home;
let cabinet;
before(async () => {
  world = await newCoreWorld("uninstall");
  home = world.home;
  cabinet = world.cabinet;
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

async function install() {
  const { answer } = await world.invoke("core_install");
  assert.equal(answer.ok, true, answer.error);
}

// The cabinet's documents, and the folder's desktop.ini that Explorer reads for its icon.
async function fillCabinet() {
  await mkdir(cabinet, { recursive: true });
  await writeFile(path.join(cabinet, "notes.md"), "# Notes\n");
  await writeFile(path.join(path.dirname(cabinet), "desktop.ini"), "[.ShellClassInfo]\n");
}

test("uninstalling keeps the cabinet and the settings, and a new install finds them", async () => {
  await install();
  await fillCabinet();
  await writeFile(path.join(home, "config.toml"), "# kept by the user\n", { flag: "a" });
  const config = await readFile(path.join(home, "config.toml"), "utf8");

  const { answer } = await world.invoke("core_uninstall", { removeData: false });
  assert.deepEqual(answer, {
    ok: true,
    value: `Palvane Core was removed. Your cabinet is kept at ${cabinet}; settings stay in ${home}.`,
  });
  assert.deepEqual(await listing(home), ["config.toml", "logs/", "logs/palvane.log"]);
  assert.deepEqual(await listing(cabinet), ["notes.md"]);
  assert.equal(world.taskExists(), false);
  assert.equal(await world.coreAnswers(), false);

  await install();
  assert.equal(await readFile(path.join(home, "config.toml"), "utf8"), config);
});

test("uninstalling with the data deletes the cabinet and the home too", async () => {
  const { answer } = await world.invoke("core_uninstall", { removeData: true, confirm: "DELETE" });
  assert.deepEqual(answer, {
    ok: true,
    value: `Palvane Core, its settings and the cabinet at ${cabinet} were deleted.`,
  });
  assert.deepEqual(await listing(world.profile), [], "nothing of Core is left in the profile");
  assert.equal(world.taskExists(), false);
  assert.equal(await world.coreAnswers(), false);
});

test("the cabinet's parent folder stays when it holds a file of the user's", async () => {
  await install();
  await fillCabinet();
  await writeFile(path.join(path.dirname(cabinet), "todo.txt"), "mine\n");
  const { answer } = await world.invoke("core_uninstall", { removeData: true, confirm: "DELETE" });
  assert.equal(answer.ok, true, answer.error);
  assert.deepEqual(await listing(world.profile), ["Palvane/", "Palvane/todo.txt"]);
  assert.equal(existsSync(home), false);
});
