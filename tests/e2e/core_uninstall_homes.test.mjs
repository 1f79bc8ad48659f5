// Core uninstall where the home or its layout is not as an install leaves it, and where the task
// cannot be read: each refusal leaves what it has not reached.
import assert from "node:assert/strict";
import { chmod, mkdir, rm, symlink, unlink, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, afterEach, before, test } from "node:test";

import { listing, newCoreWorld } from "./lib/coreWorld.mjs";

let world;
before(async () => {
  world = await newCoreWorld("homes");
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());
afterEach(async () => {
  if (world.taskExists()) {
    await world.removeTask();
  }
  for (const folder of [world.home, path.join(world.profile, "Palvane"), path.join(world.root, "Core")]) {
    await rm(folder, { recursive: true, force: true });
  }
});

async function install(env) {
  const { answer } = await world.invoke("core_install", {}, { env });
  assert.equal(answer.ok, true, answer.error);
}

test("a real folder in place of lib/current is refused, and lib stays", async () => {
  await install();
  const current = path.join(world.home, "lib", "current");
  await unlink(current);
  await mkdir(current);
  await writeFile(path.join(current, "kept.txt"), "mine\n");
  const lib = await listing(path.join(world.home, "lib"));
  const { answer } = await world.invoke("core_uninstall", { removeData: false });
  assert.deepEqual(answer, {
    ok: false,
    error: `${current} is a real directory, not a junction; refusing to replace it.`,
  });
  assert.deepEqual(await listing(path.join(world.home, "lib")), lib);
});

test("a home outside the profile loses its program folders but never its cabinet", async () => {
  const home = path.join(world.root, "Core");
  await install({ PALVANE_HOME: home });
  await mkdir(path.join(home, "cabinet"), { recursive: true });
  await writeFile(path.join(home, "cabinet", "notes.md"), "# Notes\n");
  const { answer } = await world.invoke("core_uninstall", { removeData: true, confirm: "DELETE" });
  assert.deepEqual(answer, {
    ok: false,
    error: `Refusing to delete ${path.join(home, "cabinet")} (outside ${world.profile}).`,
  });
  assert.deepEqual(await listing(home), ["cabinet/", "cabinet/notes.md", "config.toml", "logs/", "logs/palvane.log"]);
});

test("a home that is the profile itself is refused before anything is removed", async () => {
  await install({ PALVANE_HOME: world.profile });
  const files = await listing(world.profile);
  for (const removeData of [false, true]) {
    const { answer } = await world.invoke("core_uninstall", { removeData, confirm: "DELETE" });
    assert.deepEqual(answer, {
      ok: false,
      error: `The Core home ${world.profile} is the profile folder, a folder above it or a root folder; nothing was removed.`,
    });
  }
  assert.ok(world.taskExists());
  assert.deepEqual(await listing(world.profile), files);
});

test("a task query that fails removes nothing", async () => {
  await install();
  const files = await listing(world.home);
  const powershell = path.join(world.systemRoot, "System32", "WindowsPowerShell", "v1.0", "powershell.exe");
  await unlink(powershell);
  await writeFile(powershell, '#!/bin/sh\necho "The term Get-ScheduledTask is not recognized." >&2\nexit 1\n');
  await chmod(powershell, 0o755);
  try {
    const { answer } = await world.invoke("core_uninstall", { removeData: true, confirm: "DELETE" });
    assert.deepEqual(answer, { ok: false, error: "Could not query the Palvane scheduled task." });
  } finally {
    await rm(powershell);
    await symlink(process.env.PALVANE_WINDOWS_TOOLS, powershell);
  }
  assert.ok(world.taskExists());
  assert.deepEqual(await listing(world.home), files);
});

// Only a path that does not exist counts as nothing to delete: a staging folder that cannot be
// looked at fails the uninstall with the system's text, and stays.
test("a staging folder that cannot be inspected is a failure, never a removal", async () => {
  await install();
  const staging = path.join(world.home, "staging");
  const staged = await listing(staging);
  assert.notDeepEqual(staged, []);
  // The same profile behind more "/." than a path may hold.
  const profile = `${world.profile}${"/.".repeat(2100)}`;
  const { answer } = await world.invoke("core_uninstall", { removeData: false }, { env: { USERPROFILE: profile } });
  assert.deepEqual(answer, {
    ok: false,
    error: `Cannot delete ${profile}/.palvane/staging: File name too long (os error 36)`,
  });
  assert.deepEqual(await listing(staging), staged);
});
