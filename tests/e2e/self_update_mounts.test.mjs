// A self-update where the program's folder cannot take the new executable: a read-only mount and
// a full disk. Root may write whatever the modes say, so the folders are mounts; the file runs in
// a mount namespace of its own.
import assert from "node:assert/strict";
import { mkdtemp, rm, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import { e2eTest, program, run, startDisplay } from "./lib/harness.mjs";
import {
  availableCheck,
  drivenCopy,
  fileState,
  firstAnswers,
  installedCopy,
  invokeJson,
  nextRelease,
  startApplies,
} from "./lib/selfUpdate.mjs";
import { startUpdateFeed } from "./lib/updateFeed.mjs";

let screen;
let feed;
before(async () => {
  screen = await startDisplay();
  feed = await startUpdateFeed();
});
after(() => {
  feed.stop();
  screen.stop();
});

async function mount(...args) {
  const result = await run("mount", args);
  assert.equal(result.code, 0, result.stderr);
}

// Room for the program and less than a page more: the next release does not fit beside it.
const roomForOne = async () => Math.ceil((await stat(program)).size / 4096) * 4096 + 4096;

const folders = [
  {
    name: "a read-only folder",
    install: async (state, folder) => {
      const copy = await installedCopy(state, folder);
      await mount("--bind", folder, folder);
      await mount("-o", "remount,bind,ro", folder);
      return copy;
    },
    error: "Read-only file system (os error 30)",
    partial: false,
  },
  {
    name: "a full disk",
    install: async (state, folder) => {
      await mount("-t", "tmpfs", "-o", `size=${await roomForOne()},mode=755`, "tmpfs", folder);
      return installedCopy(state, folder);
    },
    error: "No space left on device (os error 28)",
    partial: true,
  },
];

for (const { name, install, error, partial } of folders) {
  e2eTest(`in ${name} the apply cannot write the new executable`, async (state) => {
    const folder = await mkdtemp(path.join(tmpdir(), "palvane-e2e-mount-"));
    state.defer(() => rm(folder, { recursive: true, force: true }));
    state.defer(() => run("umount", ["--lazy", folder]));
    const copy = await install(state, folder);
    await feed.reset({ exe: nextRelease });
    const { driver, recorder } = await drivenCopy(state, screen.display, feed, "self-update-mount", { copy });
    const before = await fileState(copy);

    await startApplies(driver, 1);
    const text = `Cannot write ${copy.new} (${error}). Move Palvane Companion to a folder you can write to.`;
    assert.deepEqual(await firstAnswers(driver), [{ error: text }]);
    assert.deepEqual(await fileState(copy), { ...before, newFile: partial });
    assert.deepEqual(await invokeJson(driver, "companion_update_check"), availableCheck);
    assert.equal(await recorder.ended(), null);
  });
}
