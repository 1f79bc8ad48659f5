// The frame's texts and the navigation table, apart from drawing.
import type { CabinetSnapshot } from "./cabinetState";
import { versionLabel } from "./format";
import { isSet, textOf } from "./replies";

export type PageId = "home" | "cabinets" | "cabinet" | "box" | "connect" | "addons" | "agents" | "settings";

export const PAGE_IDS: readonly PageId[] = ["home", "cabinets", "cabinet", "box", "connect", "addons", "agents", "settings"];

export interface BackLink {
  to: PageId;
  label: string;
}

// Where Back leads and what it says; the home page has none. A new connection's form leads to the
// cabinets page and says so.
export function backLink(page: PageId, editing: boolean): BackLink | undefined {
  switch (page) {
    case "home":
      return undefined;
    case "cabinet":
    case "box":
      return { to: "cabinets", label: "Cabinets" };
    case "connect":
      return editing ? { to: "cabinet", label: "Cabinet" } : { to: "cabinets", label: "Cabinets" };
    default:
      return { to: "home", label: "Home" };
  }
}

export function healthText(snapshot: CabinetSnapshot | undefined): string {
  if (!snapshot) {
    return "Checking";
  }
  const word = snapshot.ok === true ? "Ready" : snapshot.health != null ? "Needs attention" : "Offline";
  const latency = snapshot.latencyMs;
  return typeof latency === "number" && Number.isFinite(latency) ? `${word} · ${latency} ms` : word;
}

export function healthTooltip(lastChecked: string): string {
  return lastChecked ? `Health round-trip latency · checked ${lastChecked}` : "Health round-trip latency";
}

// Members are read through the reply readers: one of the wrong type counts as absent.
export interface CoreUpdateStatus {
  status?: unknown;
  installed?: unknown;
  latest?: unknown;
  notes?: unknown;
  detail?: unknown;
  location?: unknown;
}

export function updateBadgeShown(update: CoreUpdateStatus | undefined): boolean {
  return update?.status === "available" || update?.status === "ready";
}

export function updateBadgeTexts(update: CoreUpdateStatus): { label: string; tooltip: string } {
  const latest = textOf(update.latest) ?? "?";
  const installed = isSet(update.installed) ? textOf(update.installed) : undefined;
  const label = `Palvane Core ${versionLabel(latest)} is available`;
  // "vunknown" would read as a version; a missing one is said in words.
  return { label, tooltip: `${label} · ${installed ? `installed ${versionLabel(installed)}` : "installed version unknown"}` };
}
