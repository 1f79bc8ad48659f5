// Something on Core's port once Core's task is gone: a stranger blocks the removal of the files,
// a service that is only slow to exit does not.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { listing, newCoreWorld } from "./lib/coreWorld.mjs";
import { waitFor } from "./lib/harness.mjs";

let world;
before(async () => {
  world = await newCoreWorld("stranger");
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

test("a stranger answering once the task is gone keeps every file in place", async () => {
  const installed = await world.invoke("core_install");
  assert.equal(installed.answer.ok, true, installed.answer.error);
  await world.setBehaviour("1.4.0", { uninstall: "stranger" });
  const files = await listing(world.home);
  const calls = (await world.toolCalls()).length;

  const { answer } = await world.invoke("core_uninstall", { removeData: false });
  assert.deepEqual(answer, {
    ok: false,
    error: "The service was removed, but something still answers on 127.0.0.1:7437.",
  });
  const companionEnds = (await world.toolCalls())
    .slice(calls)
    .filter((call) => call.tool === "schtasks.exe" && call.environment.NO_COLOR === undefined);
  assert.deepEqual(
    companionEnds.map((call) => call.arguments[0]),
    ["/End"],
    "Core was stopped before the stranger counted",
  );
  assert.deepEqual(await listing(world.home), [...files, "stranger.pid"].sort());

  const stranger = Number(await readFile(path.join(world.home, "stranger.pid"), "utf8"));
  process.kill(stranger);
  await waitFor(async () => !(await world.coreAnswers()), "the stranger gone");
});

test("a service that goes on answering for a few seconds after its task ends is removed", async () => {
  await world.setBehaviour("1.4.0", { uninstall: "removes", detached: true, exitDelay: 3000 });
  const installed = await world.invoke("core_install");
  assert.equal(installed.answer.ok, true, installed.answer.error);
  const { answer } = await world.invoke("core_uninstall", { removeData: false });
  assert.equal(answer.ok, true, answer.error);
  assert.equal(await world.coreAnswers(), false);
});
