import { describe, expect, it } from "vitest";

import {
  choiceDisabled,
  currentChoice,
  deviceChoices,
  deviceHelp,
  installingDetail,
  jobError,
  modelText,
  pickInstalls,
  runningOn,
  searchButton,
  searchCase,
  searchStatusText,
} from "../src/lib/searchByMeaning";

const record = (state: string, info: Record<string, unknown> | undefined = {}, more: Record<string, unknown> = {}) => ({
  id: "embeddings",
  state,
  enabled: state === "on",
  supported: true,
  runtimeInstalled: true,
  info,
  ...more,
});

describe("a device pick", () => {
  it.each<[string, ReturnType<typeof record>, string, string | undefined]>([
    ["on with auto, another device reinstalls with it", record("on", { deviceSetting: "auto" }), "cpu", "cpu"],
    ["on with auto, auto again does nothing", record("on", { deviceSetting: "auto" }), "auto", undefined],
    ["on with no setting counts as auto", record("on", { deviceSetting: null }), "auto", undefined],
    ["on with no info counts as auto", record("on", undefined), "gpu", "gpu"],
    ["on with the CPU, back to auto", record("on", { deviceSetting: "cpu" }), "auto", "auto"],
    ["off waits for Turn on", record("off", { deviceSetting: "auto" }), "gpu", undefined],
    ["not installed waits for the install", record("available"), "cpu", undefined],
    ["installing never starts another", record("installing", { deviceSetting: "auto" }), "cpu", undefined],
  ])("%s", (_, read, id, install) => {
    expect(pickInstalls(read, id)).toBe(install);
  });

  it("the current choice is the pick, else the setting, else auto", () => {
    expect(currentChoice(record("on", { deviceSetting: "gpu" }), "cpu")).toBe("cpu");
    expect(currentChoice(record("on", { deviceSetting: "gpu" }), undefined)).toBe("gpu");
    expect(currentChoice(record("on", { deviceSetting: null }), undefined)).toBe("auto");
    expect(currentChoice(undefined, undefined)).toBe("auto");
  });
});

describe("the section's texts", () => {
  it.each<[string, ReturnType<typeof record>, string]>([
    ["the graphics card with its back end", record("on", { device: "gpu", gpuBackend: "cuda" }), "Graphics card (cuda)"],
    ["the graphics card, back end empty", record("on", { device: "gpu", gpuBackend: "" }), "Graphics card"],
    ["the CPU", record("on", { device: "cpu", gpuBackend: "cuda" }), "CPU"],
    ["on, no device yet", record("on", { gpuBackend: "cuda" }), "Loads on first search"],
    ["off, no device", record("off", {}), "Off"],
    ["an unknown device word", record("off", { device: "npu" }), "Off"],
  ])("running on: %s", (_, read, text) => {
    expect(runningOn(read)).toBe(text);
  });

  it.each<[string, string, string | undefined, string | undefined]>([
    ["on", "On", undefined, "Turn off"],
    ["installing", "Switching…", undefined, undefined],
    ["error", "Needs attention", "Out of memory.", "Try again"],
    ["off", "Off", undefined, "Turn on"],
    ["available", "Not installed", undefined, "Turn on"],
    ["unsupported", "Not installed", undefined, "Turn on"],
  ])("state %s", (state, status, failure, button) => {
    const read = record(state, {}, { job: { error: "Out of memory.", detail: "Loading" } });
    expect(searchStatusText(read)).toBe(status);
    expect(jobError(read)).toBe(failure);
    expect(searchButton(read, false)?.text).toBe(button);
  });

  it.each<[string, ReturnType<typeof record>, boolean, string | undefined, boolean]>([
    ["on, busy", record("on"), true, "Working…", true],
    ["off, busy", record("off"), true, "Starting…", false],
    ["runtime not installed", record("off", {}, { runtimeInstalled: false }), false, "Install and turn on", false],
    ["runtime not said", record("available", {}, { runtimeInstalled: undefined }), false, "Install and turn on", false],
  ])("button, %s", (_, read, busy, text, soft) => {
    expect(searchButton(read, busy)).toEqual({ action: soft ? "disable" : "install", text, soft });
  });

  it("the help follows the choice with a graphics back end, and says there is none without one", () => {
    const withGpu = record("on", { gpuBackend: "vulkan" });
    expect(deviceChoices.map((choice) => deviceHelp(withGpu, choice.id))).toEqual([
      "Uses the graphics card when it works, otherwise the CPU.",
      "Always the graphics card. Switching fails if it cannot load the model.",
      "Always the CPU: slower, and heavier on this computer.",
    ]);
    const withoutGpu = record("on", { deviceSetting: "gpu", gpuBackend: "" });
    expect(deviceHelp(withoutGpu, "gpu")).toBe("No supported graphics card here; search by meaning runs on the CPU.");
    expect(currentChoice(withoutGpu, undefined)).toBe("gpu");
  });

  it.each<[string, ReturnType<typeof record>, boolean, boolean[]]>([
    ["on with a back end", record("on", { gpuBackend: "cuda" }), false, [false, false, false]],
    ["on without a back end", record("on", {}), false, [false, true, false]],
    ["busy", record("on", { gpuBackend: "cuda" }), true, [true, true, true]],
    ["installing", record("installing", { gpuBackend: "cuda" }), false, [true, true, true]],
  ])("choices disabled, %s", (_, read, busy, disabled) => {
    expect(deviceChoices.map((choice) => choiceDisabled(read, choice.id, busy))).toEqual(disabled);
  });

  it("reads a missing info or job as empty and a record not supported as such", () => {
    const bare = { id: "embeddings", state: "installing", supported: true };
    expect([modelText(bare), runningOn(bare), installingDetail(bare), jobError({ ...bare, state: "error" })]).toEqual(["—", "Off", "Working…", undefined]);
    expect([searchCase(undefined), searchCase({ ...bare, supported: false }), searchCase({ ...bare, supported: "yes" }), searchCase(bare)]).toEqual([
      "checking",
      "unsupported",
      "unsupported",
      "controls",
    ]);
  });
});
