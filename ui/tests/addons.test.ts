import { describe, expect, it } from "vitest";

import { addonAction, addonBadge, addonDetailLines, addonProgress, addonStates, turnedOnOrOff } from "../src/lib/addons";

const pairs = (record: unknown) => addonDetailLines(record).map(({ label, value }) => [label, value]);

describe("addonDetailLines", () => {
  it.each([
    [
      "search by meaning enabled, device setting auto, no device",
      { id: "embeddings", enabled: true, info: { model: "mini", deviceSetting: "auto" } },
      [["Model", "mini"], ["Runs on", "Loads on first search"], ["Device setting", "Auto"]],
    ],
    [
      "search by meaning on the graphics card, chosen",
      { id: "embeddings", enabled: true, info: { model: "mini", device: "gpu", deviceSetting: "gpu" } },
      [["Model", "mini"], ["Runs on", "Graphics card"], ["Device setting", "Graphics card"]],
    ],
    [
      "search by meaning on the CPU, chosen",
      { id: "embeddings", enabled: true, info: { device: "cpu", deviceSetting: "cpu" } },
      [["Model", "—"], ["Runs on", "CPU"], ["Device setting", "CPU"]],
    ],
    [
      "not enabled, no setting, no graphics back end",
      { id: "embeddings", enabled: false, info: { model: null } },
      [["Model", "—"], ["Graphics card", "Not supported here; runs on the CPU"]],
    ],
    [
      "an empty setting gives way to the back end",
      { id: "embeddings", info: { deviceSetting: "", gpuBackend: "vulkan" } },
      [["Model", "—"], ["Graphics card", "Used when available (vulkan)"]],
    ],
    ["no info at all", { id: "embeddings", enabled: true }, [["Model", "—"], ["Runs on", "Loads on first search"], ["Graphics card", "Not supported here; runs on the CPU"]]],
    [
      "wrong types read as absent",
      { id: "embeddings", enabled: "yes", info: { model: { name: "x" }, device: ["gpu"], deviceSetting: {}, gpuBackend: [1] } },
      [["Model", "—"], ["Device setting", "Auto"]],
    ],
    ["Tabulet enabled", { id: "tabulet", enabled: true, info: { boxes: 3, detail: "Ready" } }, [["Boxes", "3"], ["Status", "Ready"]]],
    ["Tabulet enabled without info", { id: "tabulet", enabled: true, info: null }, [["Boxes", "0"], ["Status", "—"]]],
    ["Tabulet with boxes that are not a count", { id: "tabulet", enabled: true, info: { boxes: { many: true }, detail: 7 } }, [["Boxes", "—"], ["Status", "7"]]],
    ["Tabulet not enabled", { id: "tabulet", enabled: false, info: { boxes: 3 } }, []],
    ["another add-on", { id: "voice", enabled: true, info: { model: "m" } }, []],
    ["not a record", "embeddings", []],
  ])("%s", (_, record, lines) => {
    expect(pairs(record)).toEqual(lines);
  });
});

describe("addonProgress", () => {
  it.each([
    ["a download", { phase: "download", progress: { done: 500_000_000, total: 1_200_000_000 }, detail: "Downloading" }, 41, "Downloading · 500 MB of 1.2 GB"],
    ["a download just begun", { phase: "download", progress: { done: 0, total: 94_000_000 }, detail: "Downloading" }, 0, "Downloading · 0 B of 94 MB"],
    ["a download of its first bytes", { phase: "download", progress: { done: 350_000, total: 94_000_000 }, detail: "Downloading" }, 0, "Downloading · 350 kB of 94 MB"],
    ["steps counted", { phase: "setup", progress: { done: 2, total: 3 } }, 66, "Working… · 2 of 3"],
    ["no total", { phase: "download", progress: { done: 5 }, detail: "Preparing" }, undefined, "Preparing"],
    ["a total of zero", { progress: { done: 5, total: 0 } }, undefined, "Working…"],
    ["no job", undefined, undefined, "Working…"],
    ["a negative count draws no bar", { progress: { done: -50, total: 100 } }, 0, "Working… · -50 of 100"],
    ["a count past the total stays full", { progress: { done: 150, total: 100 } }, 100, "Working… · 150 of 100"],
    ["counts that are not numbers", { progress: { done: "half", total: "all" }, detail: null }, undefined, "Working…"],
  ])("%s", (_, job, percent, line) => {
    expect(addonProgress(job)).toEqual({ percent, line });
  });
});

describe("addonAction and addonBadge", () => {
  it.each([
    ["available without a size", { state: "available" }, false, "install", "Install"],
    ["available with 2,400,000 bytes", { state: "available", downloadBytes: 2_400_000 }, false, "install", "Install · 2 MB"],
    ["available with zero bytes", { state: "available", downloadBytes: 0 }, false, "install", "Install"],
    ["available with a size that is not a number", { state: "available", downloadBytes: "2400000" }, false, "install", "Install"],
    ["off", { state: "off", downloadBytes: 2_400_000 }, false, "install", "Turn on"],
    ["error", { state: "error" }, false, "install", "Try again"],
    ["starting", { state: "error" }, true, "install", "Starting…"],
    ["on", { state: "on" }, false, "disable", "Turn off"],
    ["turning off", { state: "on" }, true, "disable", "Turning off…"],
  ])("%s", (_, record, running, action, text) => {
    expect(addonAction(record, running)).toMatchObject({ action, text });
  });

  it.each(["installing", "unsupported", "ON", "", undefined])("offers no action in the state %s", (state) => {
    expect(addonAction({ state }, false)).toBeUndefined();
  });

  it.each([
    ["unsupported", "Not available here", undefined],
    ["available", "Available", undefined],
    ["installing", "Installing", undefined],
    ["on", "On", "good"],
    ["off", "Off", undefined],
    ["error", "Needs attention", "warn"],
    ["toString", "", undefined],
    ["On", "", undefined],
    [{ state: "on" }, "", undefined],
  ])("the badge of %o", (state, label, tone) => {
    expect(addonBadge(state)).toEqual({ label, tone });
  });
});

describe("turnedOnOrOff", () => {
  const states = (entries: Record<string, string>) => new Map(Object.entries(entries));
  it.each([
    ["nothing seen before", {}, { embeddings: "on" }, false],
    ["installing to on", { embeddings: "installing" }, { embeddings: "on" }, true],
    ["on to off", { tabulet: "on" }, { tabulet: "off" }, true],
    ["installing to error", { embeddings: "installing" }, { embeddings: "error" }, false],
    ["available to installing", { embeddings: "available" }, { embeddings: "installing" }, false],
    ["on stays on", { embeddings: "on" }, { embeddings: "on" }, false],
    ["a new add-on that is on", { embeddings: "on" }, { embeddings: "on", voice: "on" }, false],
  ])("%s", (_, before, after, turned) => {
    expect(turnedOnOrOff(states(before), states(after))).toBe(turned);
  });

  it("keeps only entries with a text id and state", () => {
    expect([...addonStates([{ id: "a", state: "on" }, { id: 1, state: "on" }, { id: "b" }, null, "x"])]).toEqual([["a", "on"]]);
  });
});
