// Core update apply on the main road: 1.4.0 to 1.5.0 through the junction, then to 1.6.0 with the
// script left as it is, then uninstall leaves nothing of Core.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { readFile, stat } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { apply, endpoint, installedWorld, stageRelease } from "./lib/coreUpdate.mjs";
import { healthVersion, listing } from "./lib/coreWorld.mjs";

let world;
before(async () => {
  world = await installedWorld("apply");
});
after(() => world.end());

test("applies a staged release and runs it through lib/current", async () => {
  const apiLine = (module) => `const API = ${JSON.stringify(module)};`;
  assert.ok((await readFile(world.script, "utf8")).includes(apiLine(path.join(world.home, "lib", "1.4.0", "lib", "api.mjs"))));
  await stageRelease(world, "1.5.0");

  const { answer } = await apply(world);
  assert.deepEqual(answer, {
    ok: true,
    value: {
      status: "updated",
      installed: "1.5.0",
      latest: "1.5.0",
      notes: null,
      detail: `Core v1.5.0 is running from ${path.join(world.home, "lib", "1.5.0")}.`,
      location: world.home,
    },
  });
  const script = await readFile(world.script, "utf8");
  assert.ok(script.includes(apiLine(path.join(world.junction, "lib", "api.mjs"))), script);
  assert.equal(await healthVersion(), "1.5.0");
  const status = await world.invoke("core_update_status", { endpoint });
  assert.equal(status.answer.value.status, "up-to-date", status.answer.value.detail);
  assert.ok(existsSync(path.join(world.home, "lib", "1.4.0", "lib", "api.mjs")));
  assert.ok(existsSync(path.join(world.home, "staging", "1.5.0", "palvane-core-1.5.0-windows-x64.zip")));
});

test("a script that already loads the API through lib/current is not written again", async () => {
  const before = await stat(world.script);
  await stageRelease(world, "1.6.0");
  const { answer } = await apply(world, "1.6.0");
  assert.equal(answer.ok, true, answer.error);
  assert.equal(answer.value.installed, "1.6.0");
  const after = await stat(world.script);
  assert.deepEqual([after.ino, after.mtimeMs], [before.ino, before.mtimeMs]);
  assert.equal(await healthVersion(), "1.6.0");
});

test("uninstalling after the updates leaves nothing of Core", async () => {
  const { answer } = await world.invoke("core_uninstall", { removeData: true, confirm: "DELETE" });
  assert.equal(answer.ok, true, answer.error);
  assert.deepEqual(await listing(world.profile), []);
});
