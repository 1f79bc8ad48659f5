// The Core card's texts: which body it shows, its badge, the management view's lines and buttons,
// and the status records that stand in for a rejected check or update.
import type { CabinetSnapshot } from "./cabinetState";
import type { DetailLine } from "./cabinetLines";
import type { Connection } from "./connections";
import { errorText } from "./errors";
import { versionLabel } from "./format";
import type { CoreUpdateStatus } from "./frame";
import { member, objectOf, textOf } from "./replies";

export const coreUpdateLabels: Readonly<Record<string, string>> = {
  unknown: "Unknown",
  "not-installed": "Not installed",
  development: "Development build",
  "up-to-date": "Up to date",
  incompatible: "No compatible build",
  available: "Available",
  ready: "Ready to install",
  updated: "Updated",
};

export type CoreAction = "checking" | "applying" | undefined;

// The card's body, the first case that applies.
export type CoreBody =
  | "install" // a local connection, Core not installed
  | "manage" // a local connection, any other state
  | "running" // no local connection, Core answering
  | "install-then-connect" // no local connection, Core not installed
  | "connect"; // no local connection, otherwise

export function coreAnswering(snapshot: CabinetSnapshot | undefined): boolean {
  return snapshot?.health !== undefined && snapshot.health !== null;
}

const statusOf = (update: CoreUpdateStatus | undefined) => textOf(objectOf(update)?.status);
const latestOf = (update: CoreUpdateStatus | undefined) => textOf(objectOf(update)?.latest);

export function coreNotInstalled(snapshot: CabinetSnapshot | undefined, update: CoreUpdateStatus | undefined): boolean {
  return !coreAnswering(snapshot) && statusOf(update) === "not-installed";
}

export function coreBody(
  localConnection: Connection | undefined,
  snapshot: CabinetSnapshot | undefined,
  update: CoreUpdateStatus | undefined,
): CoreBody {
  const notInstalled = coreNotInstalled(snapshot, update);
  if (localConnection) {
    return notInstalled ? "install" : "manage";
  }
  if (coreAnswering(snapshot)) {
    return "running";
  }
  return notInstalled ? "install-then-connect" : "connect";
}

// The health's version; "?" when it has none.
function healthVersion(snapshot: CabinetSnapshot | undefined): string {
  return textOf(member(snapshot?.health, "version")) ?? "?";
}

export interface CoreBadge {
  label: string;
  tone: "good" | "warn" | undefined;
}

export function coreBadge(snapshot: CabinetSnapshot | undefined): CoreBadge {
  if (!snapshot) {
    return { label: "Checking", tone: undefined };
  }
  return {
    label: coreAnswering(snapshot) ? versionLabel(healthVersion(snapshot)) : "Not found",
    tone: snapshot.ok === true ? "good" : "warn",
  };
}

export function runningHelp(snapshot: CabinetSnapshot): string {
  const attention = snapshot.ok === true ? "" : ", but part of it needs attention";
  return `Palvane Core ${versionLabel(healthVersion(snapshot))} is running on this PC${attention}. Connect Companion to it to manage updates, sharing and add-ons.`;
}

export function connectHelp(snapshot: CabinetSnapshot | undefined): string {
  return snapshot
    ? "Palvane Core is installed but not answering on this PC. Start it, or check its log."
    : "Looking for Palvane Core on this PC…";
}

export function updateStatusText(update: CoreUpdateStatus): string {
  const word = statusOf(update) ?? "";
  return Object.hasOwn(coreUpdateLabels, word) ? coreUpdateLabels[word]! : coreUpdateLabels.unknown!;
}

export function managementLines(snapshot: CabinetSnapshot | undefined, update: CoreUpdateStatus | undefined): DetailLine[] {
  const version = textOf(member(snapshot?.health, "version"));
  const lines: DetailLine[] = [
    { label: "Installed version", value: version ? version : snapshot ? "Unavailable" : "Checking" },
    {
      label: "Service",
      value: !snapshot ? "Checking" : snapshot.ok === true ? "Ready" : coreAnswering(snapshot) ? "Needs attention" : "Offline",
    },
  ];
  if (update) {
    const latest = latestOf(update);
    const published = latest !== undefined && statusOf(update) !== "up-to-date" ? ` · ${versionLabel(latest)} published` : "";
    lines.push({ label: "Updates", value: updateStatusText(update) + published });
  }
  return lines;
}

export interface CoreButtons {
  // Present while a staged release waits to be applied.
  update: string | undefined;
  check: { text: string; primary: boolean; arrow: boolean };
  // Both buttons, while either action runs.
  disabled: boolean;
}

export function coreButtons(update: CoreUpdateStatus | undefined, action: CoreAction): CoreButtons {
  const status = statusOf(update);
  const latest = latestOf(update);
  // Without a version text there is nothing to name, so nothing to download or apply.
  const available = status === "available" && latest !== undefined;
  const ready = status === "ready" && latest !== undefined;
  let check: CoreButtons["check"];
  if (action === "checking") {
    check = { text: available ? "Downloading…" : "Checking…", primary: available, arrow: false };
  } else {
    check = { text: available ? `Download ${versionLabel(latest)}` : "Check for updates", primary: available, arrow: true };
  }
  return {
    update: ready ? (action === "applying" ? "Updating…" : `Click to update · ${versionLabel(latest)}`) : undefined,
    check,
    disabled: action !== undefined,
  };
}

export function updateDetail(update: CoreUpdateStatus): string {
  return textOf(objectOf(update)?.detail) ?? "";
}

// The release notes, only while the release waits to be applied.
export function updateNotes(update: CoreUpdateStatus): string | undefined {
  return statusOf(update) === "ready" ? textOf(objectOf(update)?.notes) || undefined : undefined;
}

export function checkRejected(failure: unknown): CoreUpdateStatus {
  return { status: "unknown", detail: errorText(failure) };
}

// The record as it was, so the versions stay; only the status and the detail say what happened.
export function applyRejected(previous: CoreUpdateStatus | undefined, failure: unknown): CoreUpdateStatus {
  return { ...objectOf(previous), status: "unknown", detail: errorText(failure) };
}
