// A Core that comes up with another version than the release's: the install waits its minute.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { healthVersion, newCoreWorld } from "./lib/coreWorld.mjs";

let world;
before(async () => {
  world = await newCoreWorld("wait");
  await world.release.publish({ version: "1.4.0", fakeCore: { version: "1.3.9" } });
});
after(() => world.end());

test("Core answering with another version for the whole minute ends the install", async () => {
  const started = Date.now();
  const { events, answer } = await world.invoke("core_install");
  assert.deepEqual(answer, {
    ok: false,
    error:
      "The Palvane service was registered but Core did not answer within a minute. See logs\\palvane.log.",
  });
  assert.ok(Date.now() - started >= 60000, "it waited the whole minute");
  assert.equal(events.at(-1), "Waiting for Palvane Core to start…");
  assert.ok(world.taskExists(), "nothing is undone");
  assert.equal(await healthVersion(), "1.3.9");
});
