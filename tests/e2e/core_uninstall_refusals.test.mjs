// What Core uninstall refuses before it removes anything: a missing confirmation, bad arguments,
// another operation holding the flag, no task, and a Core that runs from a checkout.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { listing, newCoreWorld } from "./lib/coreWorld.mjs";
const confirmText = "Type DELETE to confirm deleting the cabinet.";
const busyText = "A Core install or update is running.";

let world;
before(async () => {
  world = await newCoreWorld("refusals");
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

test("without Core installed there is nothing to remove", async () => {
  const { answer } = await world.invoke("core_uninstall", { removeData: false });
  assert.deepEqual(answer, { ok: false, error: "Palvane Core is not installed on this PC." });
});

test("arguments the shell refuses", async () => {
  const cases = [
    [{ removeData: true, confirm: 5 }, "invalid args `confirm` for command `core_uninstall`: invalid type: integer `5`, expected a string or null"],
    [{ removeData: false, confirm: 5 }, "invalid args `confirm` for command `core_uninstall`: invalid type: integer `5`, expected a string or null"],
    [{ confirm: "DELETE" }, "invalid args `removeData` for command `core_uninstall`: command core_uninstall missing required key removeData"],
  ];
  for (const [args, error] of cases) {
    const { answer } = await world.invoke("core_uninstall", args);
    assert.deepEqual(answer, { ok: false, error }, JSON.stringify(args));
  }
});

test("a missing confirmation is refused at once, also while an install holds the flag", async () => {
  await world.release.faults({ "/channel/manifest.json": { delayMs: 2000 } });
  const unconfirmed = [null, "delete", "DELETE ", " DELETE", ""].map((confirm) => [
    "core_uninstall",
    { removeData: true, confirm },
    300,
  ]);
  const { answers } = await world.parallel([
    ["core_install", {}, 0],
    ...unconfirmed,
    ["core_uninstall", { removeData: false }, 300],
  ]);
  await world.release.clearFaults();
  assert.equal(answers[0].ok, true, answers[0].error);
  for (const answer of answers.slice(1, -1)) {
    assert.deepEqual({ ok: answer.ok, error: answer.error }, { ok: false, error: confirmText });
  }
  assert.deepEqual({ ok: answers.at(-1).ok, error: answers.at(-1).error }, { ok: false, error: busyText });
});

test("of two uninstalls one is refused, and the flag is free once both ended", async () => {
  const { answers } = await world.parallel(
    [
      ["core_uninstall", { removeData: false }, 0],
      ["core_uninstall", { removeData: false }, 300],
    ],
    { then: [["core_uninstall", { removeData: false }]] },
  );
  const outcomes = answers.slice(0, 2).map(({ ok, error }) => (ok ? "removed" : error)).sort();
  assert.deepEqual(outcomes, [busyText, "removed"]);
  assert.deepEqual(
    { ok: answers[2].ok, error: answers[2].error },
    { ok: false, error: "Palvane Core is not installed on this PC." },
  );
});

test("a Core that runs from a checkout is left to its checkout", async () => {
  const checkout = await world.installCheckout();
  const before = { home: await listing(world.home), checkout: await listing(checkout) };

  const { answer } = await world.invoke("core_uninstall", { removeData: true, confirm: "DELETE" });
  assert.deepEqual(answer, {
    ok: false,
    error: `This Core runs from the checkout at ${checkout}. Uninstall it there with \`palvane uninstall\`.`,
  });
  assert.deepEqual({ home: await listing(world.home), checkout: await listing(checkout) }, before);
  assert.ok(world.taskExists());
});
