// The add-ons page's texts: the catalog shown without Core, each card's badge, detail lines,
// progress and button texts, and which change between two reads is worth a refresh of every cabinet.
import { formatBytes, formatCount, MISSING } from "./format";
import type { DetailLine } from "./cabinetLines";
import { isSet, type Json, jobProgress, member, numberOf, objectOf, textOf } from "./replies";

export interface CatalogEntry {
  id: string;
  name: string;
  summary: string;
  description: string;
}

export const addonCatalog: readonly CatalogEntry[] = [
  {
    id: "embeddings",
    name: "Search by meaning",
    summary: "Find memories by what they mean, not only the words they use.",
    description:
      "Downloads a small local embedding model and turns on semantic recall. Runs on this computer, on the graphics card when one is usable.",
  },
  {
    id: "tabulet",
    name: "Tabulet",
    summary: "Structured data handling and recall.",
    description:
      "Point Palvane at folders of structured items (JSON) and agents can query them with SQL. Rows stay in their box; recall finds the right box through its schema card.",
  },
];

export const addonStateLabels: Readonly<Record<string, string>> = {
  unsupported: "Not available here",
  available: "Available",
  installing: "Installing",
  on: "On",
  off: "Off",
  error: "Needs attention",
};

export interface Badge {
  label: string;
  tone: "good" | "warn" | undefined;
}

export function addonBadge(state: Json): Badge {
  const word = textOf(state) ?? "";
  return {
    label: Object.hasOwn(addonStateLabels, word) ? addonStateLabels[word]! : "",
    tone: word === "on" ? "good" : word === "error" ? "warn" : undefined,
  };
}

// A member shown as it comes: text, or a number written out; anything else is the fallback.
function asText(value: Json, fallback: string): string {
  if (typeof value === "string") {
    return value;
  }
  return numberOf(value) !== undefined ? String(value) : fallback;
}

const deviceNames: Readonly<Record<string, string>> = { gpu: "Graphics card", cpu: "CPU" };

function deviceName(value: Json, otherwise: string): string {
  const word = textOf(value) ?? "";
  return Object.hasOwn(deviceNames, word) ? deviceNames[word]! : otherwise;
}

export function addonDetailLines(record: Json): DetailLine[] {
  const info = objectOf(member(record, "info")) ?? {};
  const enabled = member(record, "enabled") === true;
  const id = member(record, "id");
  if (id === "embeddings") {
    const lines: DetailLine[] = [{ label: "Model", value: asText(info.model, MISSING) }];
    if (enabled) {
      lines.push({ label: "Runs on", value: deviceName(info.device, "Loads on first search") });
    }
    if (isSet(info.deviceSetting)) {
      lines.push({ label: "Device setting", value: deviceName(info.deviceSetting, "Auto") });
    } else {
      const backend = textOf(info.gpuBackend);
      lines.push({
        label: "Graphics card",
        value: backend ? `Used when available (${backend})` : "Not supported here; runs on the CPU",
      });
    }
    return lines;
  }
  if (id === "tabulet" && enabled) {
    const boxes = info.boxes === undefined || info.boxes === null ? "0" : formatCount(info.boxes);
    return [
      { label: "Boxes", value: boxes },
      { label: "Status", value: asText(info.detail, MISSING) },
    ];
  }
  return [];
}

export interface ProgressView {
  // The bar's width in percent, or undefined when the progress cannot be measured.
  percent: number | undefined;
  line: string;
}

// A negative or overshooting count must not draw a full bar: the width stays within 0 to 100.
export function addonProgress(job: Json): ProgressView {
  const progress = jobProgress(job);
  if (!progress.measurable) {
    return { percent: undefined, line: progress.detail };
  }
  const percent = Math.min(100, Math.max(0, Math.floor((progress.done / progress.total) * 100)));
  const counts = progress.bytes
    ? `${formatBytes(progress.done)} of ${formatBytes(progress.total)}`
    : `${progress.done} of ${progress.total}`;
  return { percent, line: `${progress.detail} · ${counts}` };
}

export interface AddonAction {
  action: "install" | "disable";
  text: string;
  soft: boolean;
}

// The card's one action for its state, or none; `running` is true while this add-on's action runs.
export function addonAction(record: Json, running: boolean): AddonAction | undefined {
  const state = member(record, "state");
  if (state === "on") {
    return { action: "disable", text: running ? "Turning off…" : "Turn off", soft: true };
  }
  if (state !== "available" && state !== "off" && state !== "error") {
    return undefined;
  }
  if (running) {
    return { action: "install", text: "Starting…", soft: false };
  }
  if (state === "error") {
    return { action: "install", text: "Try again", soft: false };
  }
  if (state === "off") {
    return { action: "install", text: "Turn on", soft: false };
  }
  const bytes = numberOf(member(record, "downloadBytes"));
  return { action: "install", text: isSet(bytes) ? `Install · ${formatBytes(bytes)}` : "Install", soft: false };
}

export const anyInstalling = (list: readonly Json[] | undefined): boolean =>
  (list ?? []).some((record) => member(record, "state") === "installing");

// The id-to-state pairs of a list; entries without a text id or state are left out.
export function addonStates(list: readonly Json[]): Map<string, string> {
  const states = new Map<string, string>();
  for (const record of list) {
    const id = textOf(member(record, "id"));
    const state = textOf(member(record, "state"));
    if (id !== undefined && state !== undefined) {
      states.set(id, state);
    }
  }
  return states;
}

// True when an add-on seen before has turned on or off since: only then do the cabinets change.
export function turnedOnOrOff(before: ReadonlyMap<string, string>, after: ReadonlyMap<string, string>): boolean {
  for (const [id, state] of after) {
    const previous = before.get(id);
    if (previous && previous !== state && (state === "on" || state === "off")) {
      return true;
    }
  }
  return false;
}
