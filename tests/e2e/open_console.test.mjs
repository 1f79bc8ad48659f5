// open_console from the page: explorer.exe from the stand-in root beside the program gets the
// address, and addresses that are not plain web addresses are refused.
import assert from "node:assert/strict";
import { chmod, mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { displayForFile, e2eTest, invoke, newProfile, startPanel, toolCalls, waitFor } from "./lib/harness.mjs";

const screen = displayForFile();

const readLines = async (file) => {
  try {
    return (await readFile(file, "utf8")).split("\n").filter(Boolean);
  } catch {
    return [];
  }
};

e2eTest("open_console hands the serialised address to explorer.exe", async (state) => {
  const profile = await newProfile("console");
  // The desktop's opener is replaced by one that only writes down what it was given.
  const bin = path.join(profile.root, "bin");
  const opened = path.join(profile.root, "opened.log");
  await mkdir(bin);
  await writeFile(path.join(bin, "gio"), `#!/bin/sh\nprintf '%s\\n' "$@" >> '${opened}'\n`);
  await chmod(path.join(bin, "gio"), 0o755);
  // SystemRoot stays unset: the program takes the stand-in root that the build put beside it.
  const { driver } = await startPanel(state, screen.display, "console", {
    profile,
    env: { PATH: `${bin}:${process.env.PATH}` },
  });

  assert.deepEqual(await invoke(driver, "open_console", { endpoint: "HTTP://Example.COM/a?b#c" }), {
    ok: true,
    value: null,
  });
  const refusals = [
    ["ftp://example.com/", "Use an HTTP or HTTPS address without credentials"],
    ["http://user@example.com/", "Use an HTTP or HTTPS address without credentials"],
    ["http://:secret@example.com/", "Use an HTTP or HTTPS address without credentials"],
    ["not an address", "Invalid address"],
  ];
  for (const [endpoint, error] of refusals) {
    assert.deepEqual(await invoke(driver, "open_console", { endpoint }), { ok: false, error }, endpoint);
  }

  const [call] = await waitFor(async () => {
    const calls = await toolCalls(profile, "explorer.exe");
    return calls.length > 0 && calls;
  }, "explorer.exe to be started");
  assert.deepEqual(call.arguments, ["http://example.com/a?b#c"]);
  assert.deepEqual(
    await waitFor(async () => {
      const lines = await readLines(opened);
      return lines.length >= 2 && lines;
    }, "the opener"),
    ["open", "http://example.com/a?b#c"],
  );
  // Only the one accepted address started explorer.exe.
  assert.equal((await toolCalls(profile, "explorer.exe")).length, 1);
});
