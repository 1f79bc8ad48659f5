// What Core uninstall does itself, by what Core's own uninstaller did: the calls the Companion
// makes to schtasks (those without Core's NO_COLOR) and what stays when the task cannot go.
import assert from "node:assert/strict";
import { chmod, rm, symlink, unlink, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { listing, newCoreWorld } from "./lib/coreWorld.mjs";

let world;
before(async () => {
  world = await newCoreWorld("tool");
  await world.release.publish({ version: "1.4.0" });
});
after(() => world.end());

const removed = (answer) => answer.ok && answer.value.startsWith("Palvane Core was removed.");

async function installThenUninstall(prepare) {
  const installed = await world.invoke("core_install");
  assert.equal(installed.answer.ok, true, installed.answer.error);
  await prepare();
  const calls = (await world.toolCalls()).length;
  const { answer } = await world.invoke("core_uninstall", { removeData: false });
  const companionVerbs = (await world.toolCalls())
    .slice(calls)
    .filter((call) => call.tool === "schtasks.exe" && call.environment.NO_COLOR === undefined)
    .map((call) => call.arguments[0]);
  return { answer, companionVerbs };
}

const cases = [
  { name: "Core's uninstaller removes the task", knobs: {}, verbs: [] },
  { name: "Core's uninstaller leaves the task", knobs: { uninstall: "keepsTask" }, verbs: ["/End", "/Delete"] },
  { name: "Core's uninstaller fails", knobs: { uninstall: "fails" }, verbs: ["/End", "/Delete"] },
  { name: "Core's uninstaller is missing", missingTool: true, verbs: ["/End", "/Delete"] },
];

for (const { name, knobs, missingTool, verbs } of cases) {
  test(name, async () => {
    const { answer, companionVerbs } = await installThenUninstall(async () => {
      if (missingTool) {
        await unlink(path.join(world.home, "lib", "1.4.0", "lib", "cli.mjs"));
      } else {
        await world.setBehaviour("1.4.0", { uninstall: "removes", ...knobs });
      }
    });
    assert.ok(removed(answer), JSON.stringify(answer));
    assert.deepEqual(companionVerbs, verbs);
    assert.equal(world.taskExists(), false);
    assert.equal(await world.coreAnswers(), false);
  });
}

test("a task that schtasks will not delete stays, and so does every file", async () => {
  const schtasks = path.join(world.systemRoot, "System32", "schtasks.exe");
  let filesBefore;
  const { answer } = await installThenUninstall(async () => {
    await unlink(schtasks);
    await writeFile(
      schtasks,
      [
        "#!/bin/bash",
        'for argument; do [[ ${argument,,} == /delete ]] && { echo "ERROR: Access is denied." >&2; exit 1; }; done',
        `exec -a "$0" ${JSON.stringify(process.env.PALVANE_WINDOWS_TOOLS)} "$@"`,
        "",
      ].join("\n"),
    );
    await chmod(schtasks, 0o755);
    filesBefore = await listing(world.home);
  });
  assert.deepEqual(answer, { ok: false, error: "Could not remove the Palvane scheduled task." });
  assert.ok(world.taskExists());
  assert.deepEqual(await listing(world.home), filesBefore);
  await rm(schtasks);
  await symlink(process.env.PALVANE_WINDOWS_TOOLS, schtasks);
});
