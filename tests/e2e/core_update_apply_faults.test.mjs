// Faults at each switch step of Core update apply: each ends with 1.4.0 answering through the
// junction and script it had, and a sentence that says so.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { apply, installedWorld, snapshot, stageRelease } from "./lib/coreUpdate.mjs";
import { run } from "./lib/harness.mjs";

let world;
let unchanged;
before(async () => {
  world = await installedWorld("apply-faults");
  await stageRelease(world, "1.5.0");
  unchanged = await snapshot(world);
});
after(() => world.end());

const rolledBack = "Core v1.5.0 did not start; rolled back to v1.4.0.";

test("mklink failing once at the switch", async () => {
  await world.wrapTool("cmd.exe", { fails: "[[ $count == 1 ]]" });
  try {
    const { answer } = await apply(world);
    assert.deepEqual(answer, {
      ok: false,
      error: "mklink /J failed: Access is denied. Core was restarted unchanged.",
    });
  } finally {
    await world.unwrapTool("cmd.exe");
  }
  assert.deepEqual(await snapshot(world), unchanged);
});

test("a script file that cannot be replaced", async () => {
  const mount = (...args) => run("mount", args);
  assert.equal((await mount("--bind", world.script, world.script)).code, 0);
  assert.equal((await mount("-o", "remount,bind,ro", world.script, world.script)).code, 0);
  try {
    const { answer } = await apply(world);
    assert.equal(answer.ok, false);
    const reason = answer.error.slice(`Cannot update ${world.script}: `.length);
    assert.ok(answer.error.startsWith(`Cannot update ${world.script}: `), answer.error);
    assert.match(reason, /^\S.* \(os error \d+\) Core was restarted unchanged\.$/);
  } finally {
    assert.equal((await run("umount", [world.script])).code, 0);
  }
  assert.deepEqual(await snapshot(world), unchanged);
  const leftovers = (await readdir(path.dirname(world.script))).filter((name) => name.startsWith("palvane-service.mjs."));
  assert.deepEqual(leftovers, [], "no temporary file is left");
});

test("the first start of the task failing rolls back", async () => {
  await world.wrapTool("schtasks.exe", { when: "[[ ${1,,} == /run ]]", fails: "[[ $count == 1 ]]" });
  try {
    assert.deepEqual((await apply(world)).answer, { ok: false, error: rolledBack });
  } finally {
    await world.unwrapTool("schtasks.exe");
  }
  assert.deepEqual(await snapshot(world), unchanged);
});

test("a new release that exits at start rolls back", async () => {
  await world.setBehaviour("1.5.0", { exitAtStart: true });
  assert.deepEqual((await apply(world)).answer, { ok: false, error: rolledBack });
  assert.deepEqual(await snapshot(world), unchanged);
});
