// @vitest-environment node
// The page's command list held against the native command table, as palvane-invoke --list prints
// it. Runs where PALVANE_INVOKE names the driver (the ctest test ui_command_table sets it).
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";

import { COMMANDS } from "../src/lib/commands";

// Commands the page already calls whose native side is not built yet.
const PENDING_NATIVE_COMMANDS: string[] = [];

interface NativeCommand {
  name: string;
  args: string[];
}

const driver = process.env.PALVANE_INVOKE;
const table: NativeCommand[] = driver ? JSON.parse(execFileSync(driver, ["--list"], { encoding: "utf8" })) : [];
const pageCommands = Object.entries(COMMANDS).map(([name, args]) => ({ name, args: Object.keys(args) }));

describe.skipIf(!driver)("the page's commands in the native table", () => {
  it.each(pageCommands.filter(({ name }) => !PENDING_NATIVE_COMMANDS.includes(name)))("$name", ({ name, args }) => {
    const native = table.find((command) => command.name === name);
    expect(native, `"${name}" is not a command of the native table`).toBeDefined();
    for (const key of args) {
      expect(native!.args, `"${name}" takes no argument "${key}" in the native table`).toContain(key);
    }
  });

  it("lists as pending only commands the page calls and the table still lacks", () => {
    expect(table.length).toBeGreaterThan(0);
    for (const name of PENDING_NATIVE_COMMANDS) {
      expect(Object.keys(COMMANDS), `pending "${name}" is not called by the page`).toContain(name);
      expect(
        table.map((command) => command.name),
        `"${name}" is in the native table now: remove it from the pending list`,
      ).not.toContain(name);
    }
  });
});
