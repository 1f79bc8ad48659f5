// The search-by-meaning section's texts from the "embeddings" add-on record, and the rule that
// decides when picking a device reinstalls the add-on.
import { MISSING } from "./format";
import { type Json, type JsonObject, member, objectOf, textOf } from "./replies";

export const SEARCH_ADDON_ID = "embeddings";

export interface DeviceChoice {
  id: string;
  label: string;
}

export const deviceChoices: readonly DeviceChoice[] = [
  { id: "auto", label: "Auto" },
  { id: "gpu", label: "Graphics card" },
  { id: "cpu", label: "CPU" },
];

// An absent or malformed info counts as empty.
const infoOf = (record: Json): JsonObject => objectOf(member(record, "info")) ?? {};

export const isInstalling = (record: Json): boolean => member(record, "state") === "installing";

export const gpuBackendOf = (record: Json): string | undefined => textOf(infoOf(record).gpuBackend) || undefined;

// The device the cabinet is set to use; "auto" when it names none.
export const deviceSettingOf = (record: Json): string => textOf(infoOf(record).deviceSetting) ?? "auto";

export function currentChoice(record: Json, picked: string | undefined): string {
  return picked ?? deviceSettingOf(record);
}

export function runningOn(record: Json): string {
  const info = infoOf(record);
  if (info.device === "gpu") {
    const backend = gpuBackendOf(record);
    return backend ? `Graphics card (${backend})` : "Graphics card";
  }
  if (info.device === "cpu") {
    return "CPU";
  }
  return member(record, "enabled") === true ? "Loads on first search" : "Off";
}

// The device to reinstall with at once, or none: only a running add-on moves to another device;
// otherwise the pick waits for the next install.
export function pickInstalls(record: Json, id: string): string | undefined {
  return member(record, "state") === "on" && id !== deviceSettingOf(record) ? id : undefined;
}

export type SearchCase = "checking" | "unsupported" | "controls";

export function searchCase(record: Json): SearchCase {
  if (record === undefined) {
    return "checking";
  }
  return member(record, "supported") === true ? "controls" : "unsupported";
}

const statusTexts: Readonly<Record<string, string>> = {
  on: "On",
  installing: "Switching…",
  error: "Needs attention",
  off: "Off",
};

export function searchStatusText(record: Json): string {
  const state = textOf(member(record, "state")) ?? "";
  return Object.hasOwn(statusTexts, state) ? statusTexts[state]! : "Not installed";
}

export const modelText = (record: Json): string => textOf(infoOf(record).model) ?? MISSING;

export function choiceDisabled(record: Json, id: string, busy: boolean): boolean {
  return busy || isInstalling(record) || (id === "gpu" && gpuBackendOf(record) === undefined);
}

const choiceHelp: Readonly<Record<string, string>> = {
  auto: "Uses the graphics card when it works, otherwise the CPU.",
  gpu: "Always the graphics card. Switching fails if it cannot load the model.",
  cpu: "Always the CPU: slower, and heavier on this computer.",
};

export const NO_GPU_HELP = "No supported graphics card here; search by meaning runs on the CPU.";

export function deviceHelp(record: Json, choice: string): string | undefined {
  if (gpuBackendOf(record) === undefined) {
    return NO_GPU_HELP;
  }
  return Object.hasOwn(choiceHelp, choice) ? choiceHelp[choice] : undefined;
}

export const installingDetail = (record: Json): string => textOf(member(record, "job", "detail")) ?? "Working…";

export function jobError(record: Json): string | undefined {
  return member(record, "state") === "error" ? textOf(member(record, "job", "error")) : undefined;
}

export interface SearchButton {
  action: "install" | "disable";
  text: string;
  soft: boolean;
}

// None while installing: the add-on is busy with itself.
export function searchButton(record: Json, busy: boolean): SearchButton | undefined {
  const state = member(record, "state");
  if (state === "on") {
    return { action: "disable", text: busy ? "Working…" : "Turn off", soft: true };
  }
  if (state === "installing") {
    return undefined;
  }
  let text: string;
  if (busy) {
    text = "Starting…";
  } else if (state === "error") {
    text = "Try again";
  } else {
    text = member(record, "runtimeInstalled") === true ? "Turn on" : "Install and turn on";
  }
  return { action: "install", text, soft: false };
}
