// The program's folders under the data and cache folders are its user's alone: the web view's
// local storage there holds every saved connection, and the engine leaves its own folders open.
import assert from "node:assert/strict";
import { chmod, mkdir, stat, writeFile } from "node:fs/promises";
import path from "node:path";
import { displayForFile, e2eTest, identifier, newProfile, startPanel } from "./lib/harness.mjs";

const screen = displayForFile();

// What a start finds in the profile before it.
const starts = [
  { name: "a first start", prepare: async () => {} },
  {
    name: "a start over the open data folder an older version left",
    prepare: async (profile) => {
      const own = path.join(profile.data, identifier);
      await mkdir(own, { recursive: true });
      await chmod(own, 0o755);
      await writeFile(path.join(own, "left behind"), "saved connections", { mode: 0o644 });
    },
  },
];

for (const { name, prepare } of starts) {
  e2eTest(`after ${name} the program's data and cache folders are closed to other users`, async (state) => {
    const profile = await newProfile("private-folders");
    await prepare(profile);
    const { env } = await startPanel(state, screen.display, "private-folders", { profile });
    const folders = [path.join(env.XDG_DATA_HOME, identifier), path.join(env.XDG_CACHE_HOME, identifier)];
    const modes = {};
    for (const folder of folders) {
      modes[folder] = ((await stat(folder)).mode & 0o7777).toString(8);
    }
    assert.deepEqual(modes, Object.fromEntries(folders.map((folder) => [folder, "700"])));
  });
}
