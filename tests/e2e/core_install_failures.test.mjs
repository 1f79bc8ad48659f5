// Each way Core install can fail on the way, with its text; each call is followed by another in
// the same process, which fails the same way rather than finding the flag still taken.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { newCoreWorld } from "./lib/coreWorld.mjs";

let world;
before(async () => {
  world = await newCoreWorld("failures");
});
after(() => world.end());

async function assertFailsTwice(expected) {
  const { answers } = await world.invoke("core_install", {}, { then: [["core_install"]] });
  assert.deepEqual(
    answers.map(({ ok, error }) => ({ ok, error })),
    [
      { ok: false, error: expected },
      { ok: false, error: expected },
    ],
  );
  assert.equal(world.taskExists(), false);
}

async function stagedFiles(version) {
  try {
    return await readdir(path.join(world.profile, ".palvane", "staging", version));
  } catch (error) {
    if (error.code === "ENOENT") {
      return [];
    }
    throw error;
  }
}

const cases = [
  {
    name: "the manifest is not found",
    release: { version: "1.5.0" },
    faults: { "/channel/manifest.json": { status: 404 } },
    error: "The Palvane release channel returned HTTP 404.",
  },
  {
    name: "the download does not match its digest",
    release: { version: "1.5.1", wrong: ["sha256"] },
    error: "The Core download failed SHA-256 verification and was discarded.",
    nothingStaged: true,
  },
  {
    name: "the download is cut short",
    release: { version: "1.5.2" },
    faults: { "/channel/palvane-core-1.5.2-windows-x64.zip": { cutAfter: 1000 } },
    error: "The Core download was interrupted.",
    nothingStaged: true,
  },
  {
    name: "the zip holds everything under one folder",
    release: { version: "1.5.3", topFolder: "palvane-core" },
    error: "The Core release did not unpack to a runnable layout (lib\\api.mjs).",
  },
  {
    name: "Core's tool fails after one coloured line",
    release: {
      version: "1.5.4",
      fakeCore: { cliExit: 1, cliOutput: ["\u001b[31merror:\u001b[0m the task scheduler refused the task"] },
    },
    error: "palvane install failed: error: the task scheduler refused the task",
  },
  {
    name: "Core's tool fails silently",
    release: { version: "1.5.5", fakeCore: { cliExit: 1 } },
    error: "palvane install failed: ",
  },
];

for (const { name, release, faults, error, nothingStaged } of cases) {
  test(name, async () => {
    await world.release.clearFaults();
    await world.release.publish(release);
    if (faults) {
      await world.release.faults(faults);
    }
    await assertFailsTwice(error);
    if (nothingStaged) {
      assert.deepEqual(await stagedFiles(release.version), []);
    }
  });
}

// A home the junction command cannot carry is refused before anything is downloaded or unpacked.
test("a Core home holding % is refused before the download", async () => {
  await world.release.clearFaults();
  await world.release.publish({ version: "1.5.6" });
  await world.release.clearLog();
  const home = path.join(world.profile, "100% Palvane");
  const { answer } = await world.invoke("core_install", {}, { env: { PALVANE_HOME: home } });
  const lib = path.join(home, "lib");
  assert.deepEqual(answer, {
    ok: false,
    error: `Cannot point ${lib}/current at ${lib}/1.5.6: a path holds %, !, ^, a double quote or a control character.`,
  });
  assert.deepEqual(
    (await world.release.log()).map(({ path: requested }) => requested),
    ["/channel/manifest.json"],
  );
  assert.deepEqual(await readdir(home).catch((error) => error.code), "ENOENT");
  assert.equal(world.taskExists(), false);
});
