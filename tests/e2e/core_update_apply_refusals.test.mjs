// Core update apply refused before anything Core depends on changes: 1.4.0 goes on answering,
// with its junction and script as they were.
import assert from "node:assert/strict";
import { readFile, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { apply, endpoint, installedWorld, snapshot, stageRelease } from "./lib/coreUpdate.mjs";
import { healthVersion, listing } from "./lib/coreWorld.mjs";

let world;
let unchanged;
before(async () => {
  world = await installedWorld("apply-refusals");
  await stageRelease(world, "1.5.0");
  unchanged = await snapshot(world);
});
after(() => world.end());

const refusals = [
  { name: "a leading v", version: "v1.5.0", error: "The release channel now offers v1.5.0. Check for updates again." },
  { name: "no version", version: "1..5", error: "Invalid Core version." },
  {
    name: "another computer",
    endpoint: "http://192.168.1.20:7437",
    error: "Core updates can only be applied to Palvane Core running on this computer.",
  },
];

for (const { name, version = "1.5.0", endpoint: other = endpoint, error } of refusals) {
  test(`refused: ${name}`, async () => {
    const { answer } = await world.invoke("core_update_apply", { endpoint: other, version });
    assert.deepEqual(answer, { ok: false, error });
    assert.deepEqual(await snapshot(world), unchanged);
  });
}

test("refused: the staged file is missing, and nothing is downloaded", async () => {
  const zip = path.join(world.home, "staging", "1.5.0", "palvane-core-1.5.0-windows-x64.zip");
  const bytes = await readFile(zip);
  await rm(zip);
  await world.release.clearLog();
  const { answer } = await apply(world);
  assert.deepEqual(answer, {
    ok: false,
    error: "The staged Core release is missing or failed verification. Check for updates again.",
  });
  assert.deepEqual(
    (await world.release.log()).filter((request) => request.path.endsWith(".zip")),
    [],
  );
  assert.deepEqual(await snapshot(world), unchanged);
  await writeFile(zip, bytes);
});

test("refused: a script without an API line, before Core is stopped", async () => {
  const script = unchanged.script.replace(/^const API = .*$/m, "// the API line was here");
  await writeFile(world.script, script);
  const { answer } = await apply(world);
  assert.deepEqual(answer, { ok: false, error: "The Palvane service script does not name its API." });
  assert.deepEqual(await snapshot(world), { ...unchanged, script });
  await writeFile(world.script, unchanged.script);
});

test("refused: no task, and then a Core that runs from a checkout", async () => {
  await world.removeTask();
  assert.deepEqual((await apply(world)).answer, { ok: false, error: "Core is not installed on this computer." });

  const checkout = await world.installCheckout();
  const { answer } = await apply(world);
  assert.deepEqual(answer, {
    ok: false,
    error: `Development build at ${checkout}; the updater never overwrites a checkout.`,
  });
});

// A home the junction command cannot carry is refused before Core is stopped or anything is
// unpacked: the same Core goes on answering, its processes as they were.
test("refused: a Core home holding %, with Core never stopped", async () => {
  await world.removeTask();
  const home = path.join(world.profile, "100% Palvane");
  await world.installElsewhere(home);
  const processes = path.join(home, "service", "palvane.pid");
  const before = { home: await listing(home), processes: await readFile(processes, "utf8") };

  const { answer } = await apply(world);
  const lib = path.join(home, "lib");
  assert.deepEqual(answer, {
    ok: false,
    error: `Cannot point ${lib}/current at ${lib}/1.5.0: a path holds %, !, ^, a double quote or a control character.`,
  });
  assert.deepEqual({ home: await listing(home), processes: await readFile(processes, "utf8") }, before);
  assert.equal(await healthVersion(), "1.4.0");
});
