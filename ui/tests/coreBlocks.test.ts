import { describe, expect, it } from "vitest";

import {
  closedUninstall,
  installHelp,
  uninstallArgs,
  uninstallEnabled,
  uninstallForm,
  type UninstallEvent,
  uninstallHelp,
  uninstallLabel,
  uninstallOffered,
} from "../src/lib/coreBlocks";

const layout = { home: "/home/a/.palvane", cabinet: "/home/a/Palvane/Cabinet", installed: true, packaged: true };

describe("the blocks' texts from the layout", () => {
  it.each<[string, unknown, string, string, boolean]>([
    ["read", layout, " Your cabinet will be /home/a/Palvane/Cabinet.", " at /home/a/Palvane/Cabinet", true],
    ["not read yet", undefined, "", "", true],
    ["without a cabinet text", { cabinet: null, packaged: "no" }, "", "", true],
    ["of a Core not installed as a package", { ...layout, packaged: false }, " Your cabinet will be /home/a/Palvane/Cabinet.", " at /home/a/Palvane/Cabinet", false],
  ])("%s", (_, read, willBe, at, offered) => {
    expect(installHelp(read)).toBe(
      `Palvane Core is not installed on this PC. Companion can install it: it runs in the background as you, starts when you sign in, and needs no administrator rights.${willBe}`,
    );
    expect(uninstallHelp(read)).toBe(
      `Stops Palvane Core and removes its service and program files. Your cabinet${at} and settings are kept, so installing again picks up where you left off.`,
    );
    expect(uninstallOffered(read)).toBe(offered);
  });
});

describe("the uninstall form", () => {
  const after = (...events: UninstallEvent[]) => events.reduce(uninstallForm, closedUninstall);
  const open: UninstallEvent = { type: "open" };
  const tick: UninstallEvent = { type: "tick", removeData: true };
  const typed = (text: string): UninstallEvent => ({ type: "confirm", text });

  it.each<[string, UninstallEvent[], boolean, string, { removeData: boolean; confirm: string | null }]>([
    ["opened", [open], true, "Uninstall Core", { removeData: false, confirm: null }],
    ["ticked, nothing typed", [open, tick], false, "Uninstall and delete data", { removeData: true, confirm: "" }],
    ["ticked, lower case", [open, tick, typed("delete")], false, "Uninstall and delete data", { removeData: true, confirm: "delete" }],
    ["ticked, a space after", [open, tick, typed("DELETE ")], false, "Uninstall and delete data", { removeData: true, confirm: "DELETE " }],
    ["ticked, the word", [open, tick, typed("DELETE")], true, "Uninstall and delete data", { removeData: true, confirm: "DELETE" }],
    ["unticked after the word", [open, tick, typed("DELETE"), { type: "tick", removeData: false }], true, "Uninstall Core", { removeData: false, confirm: null }],
    ["ticked again after the word", [open, tick, typed("DELETE"), { type: "tick", removeData: false }, tick], false, "Uninstall and delete data", { removeData: true, confirm: "" }],
    ["reopened after a cancel", [open, tick, typed("DELETE"), { type: "cancel" }, open], true, "Uninstall Core", { removeData: false, confirm: null }],
    ["removing", [open, tick, typed("DELETE"), { type: "start" }], false, "Removing…", { removeData: true, confirm: "DELETE" }],
  ])("%s", (_, events, enabled, label, args) => {
    const form = after(...events);
    expect(uninstallEnabled(form)).toBe(enabled);
    expect(uninstallLabel(form)).toBe(label);
    expect(uninstallArgs(form)).toEqual(args);
  });

  it("closes when removed; stays open with the failure's text, which the next start clears", () => {
    expect(after(open, { type: "start" }, { type: "removed" })).toMatchObject({ open: false, busy: false, error: "" });
    const failed = after(open, tick, typed("DELETE"), { type: "start" }, { type: "failed", error: "A Core install or update is running." });
    expect(failed).toEqual({ open: true, removeData: true, confirmation: "DELETE", busy: false, error: "A Core install or update is running." });
    expect(uninstallForm(failed, { type: "start" }).error).toBe("");
  });
});
