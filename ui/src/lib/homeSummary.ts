// The home page's texts: the door and row lines, and the active cabinet's health summary.
import type { CabinetState } from "./cabinetState";
import type { Connection } from "./connections";
import {
  embeddingsOff,
  embeddingsProvider,
  isExactlyFalse,
  type Json,
  member,
  numberOf,
  objectOf,
  storageState,
  tabuletState,
  textOf,
} from "./replies";

export interface SearchStatus {
  on: boolean;
  where: string | undefined;
  label: string;
}

// Bounded by the text's ends or by anything but an ASCII letter, a digit or "_".
function holdsWord(text: string, word: string): boolean {
  return new RegExp(`(^|[^a-z0-9_])${word}($|[^a-z0-9_])`).test(text);
}

function deviceOf(embeddings: Record<string, unknown>, info: Json): string | undefined {
  const device = textOf(embeddings.device);
  if (device !== undefined) {
    return device;
  }
  const detail = (textOf(embeddings.detail) ?? "").toLowerCase();
  if (holdsWord(detail, "gpu")) {
    return "gpu";
  }
  if (holdsWord(detail, "cpu")) {
    return "cpu";
  }
  const infoObject = objectOf(info);
  const infoDevice = textOf(infoObject?.device);
  if (infoDevice !== undefined) {
    return infoDevice;
  }
  if (infoObject && (infoObject.deviceSetting === "cpu" || !textOf(infoObject.gpuBackend))) {
    return "cpu";
  }
  return undefined;
}

export function searchByMeaningStatus(health: Json, info?: Json): SearchStatus {
  const embeddings = objectOf(member(health, "embeddings"));
  if (!embeddings || embeddingsOff(embeddingsProvider(health, info))) {
    return { on: false, where: undefined, label: "Off · keyword search only" };
  }
  const where = deviceOf(embeddings, info);
  if (embeddings.ok !== true) {
    return { on: true, where, label: "Needs attention" };
  }
  const label = where === "gpu" ? "On · graphics card" : where === "cpu" ? "On · CPU" : "On · loads on first search";
  return { on: true, where, label };
}

// Whether the add-on list is worth reading: only a provider of exactly "none" rules it out.
export function searchFlag(health: Json): boolean {
  const embeddings = objectOf(member(health, "embeddings"));
  return embeddings !== undefined && embeddings.provider !== "none";
}

export type Tone = "good" | "warn" | undefined;

export interface SummaryLine {
  label: string;
  value: string;
  tone: Tone;
}

export function summaryLines(name: string, health: Json, info?: Json): SummaryLine[] {
  const healthy = member(health, "ok") === true;
  const storage = storageState(health);
  const search = searchByMeaningStatus(health, info);
  const tabulet = tabuletState(health);
  const tabuletOn = member(health, "tabulet", "enabled") === true;
  const tabuletOk = tabuletOn && member(health, "tabulet", "ok") === true;
  return [
    { label: name, value: healthy ? "Healthy" : "Needs attention", tone: healthy ? "good" : "warn" },
    {
      label: "Storage",
      value: !storage.present ? "—" : storage.working ? (storage.adapter ? `Ready · ${storage.adapter}` : "Ready") : "Needs attention",
      tone: storage.warning ? "warn" : undefined,
    },
    {
      label: "Search by meaning",
      value: search.label,
      tone: search.on && isExactlyFalse(member(health, "embeddings", "ok")) ? "warn" : undefined,
    },
    {
      label: "Tabulet",
      value: !tabuletOn
        ? "Off"
        : tabuletOk
          ? `On · ${tabulet.boxes.toLocaleString()} ${tabulet.boxes === 1 ? "box" : "boxes"}`
          : "Needs attention",
      tone: tabuletOn && !tabuletOk ? "warn" : undefined,
    },
  ];
}

export function availableCount(connections: readonly Connection[], states: Readonly<Record<string, CabinetState>>): number {
  return connections.filter((connection) => states[connection.id]?.snapshot.ok === true).length;
}

export function cabinetsLine(
  connections: readonly Connection[],
  states: Readonly<Record<string, CabinetState>>,
  refreshing: boolean,
): string {
  if (refreshing && !connections.some((connection) => states[connection.id])) {
    return "Checking your connections…";
  }
  return `${availableCount(connections, states)} of ${connections.length} available`;
}

// Agents with an MCP entry or with instructions.
export function setupReferenceCount(agents: readonly unknown[]): number {
  return agents.filter((agent) => (numberOf(member(agent, "entries")) ?? 0) > 0 || member(agent, "instructions") === true).length;
}

export function agentsLine(agents: readonly unknown[], busy: boolean): string {
  if (busy) {
    return "Checking…";
  }
  const count = setupReferenceCount(agents);
  return `${count} setup reference${count === 1 ? "" : "s"}`;
}
