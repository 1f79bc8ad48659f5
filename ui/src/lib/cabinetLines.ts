// The texts of the cabinets list and of a cabinet's page, from a connection and its state.
import type { CabinetSnapshot, CabinetState } from "./cabinetState";
import { type Connection, hostOf } from "./connections";
import { formatCount, MISSING } from "./format";
import { documentCount, isSet, type Json, member, runtimeError, type TabuletList, textOf, truncationLine } from "./replies";

export interface StatusLight {
  className: string;
  tooltip: string;
}

export function statusLight(snapshot: CabinetSnapshot | undefined): StatusLight {
  const error = textOf(snapshot?.error);
  const tooltip = error ? error : snapshot?.ok === true ? "Available" : "Checking";
  if (!snapshot) {
    return { className: "status-pip", tooltip };
  }
  return { className: snapshot.ok === true ? "status-pip ready" : "status-pip offline", tooltip };
}

export function rowDetail(connection: Connection, selected: boolean): string {
  return selected ? `${hostOf(connection.endpoint)} · Selected` : hostOf(connection.endpoint);
}

export function tabuletEnabled(state: CabinetState | undefined): boolean {
  return member(state?.snapshot.health, "tabulet", "enabled") === true;
}

export function authenticationText(connection: Connection): string {
  if (connection.authMode === "pairing") {
    return "Paired cabinet access";
  }
  return connection.authenticated === true ? "Saved credential" : "None";
}

export interface DetailLine {
  label: string;
  value: string;
}

export function cabinetLines(connection: Connection, state: CabinetState | undefined): DetailLine[] {
  const snapshot = state?.snapshot;
  const health = snapshot?.health;
  const latency = snapshot?.latencyMs;
  const lines: DetailLine[] = [
    { label: "Connection", value: !snapshot ? "Checking" : snapshot.ok === true ? "Ready" : "Needs attention" },
    { label: "Core version", value: textOf(member(health, "version")) || MISSING },
    { label: "Round trip", value: typeof latency === "number" && Number.isFinite(latency) ? `${latency} ms` : MISSING },
    { label: "Documents", value: formatCount(documentCount(health)) },
  ];
  if (tabuletEnabled(state)) {
    lines.push({ label: "Tabulets", value: state?.boxes ? formatCount(state.boxes.data.length) : "Unavailable" });
  }
  lines.push({ label: "Authentication", value: authenticationText(connection) });
  return lines;
}

export function tabuletRowLine(record: Json): string {
  const shownState = isSet(member(record, "building")) ? "Updating" : (textOf(member(record, "state")) ?? MISSING);
  return `${formatCount(member(record, "items", "files"))} items · ${shownState}`;
}

export type GroupNote = { kind: "error" | "empty"; text: string } | undefined;

export function groupNote(state: CabinetState | undefined): GroupNote {
  if (state?.boxError !== undefined) {
    return { kind: "error", text: state.boxError };
  }
  if (!state?.boxes) {
    return undefined;
  }
  const runtime = runtimeError(state.boxes);
  if (runtime !== undefined) {
    return { kind: "error", text: runtime || MISSING };
  }
  return state.boxes.data.length === 0 ? { kind: "empty", text: "Enabled, with no datasets configured yet." } : undefined;
}

// The meta's counts as they come; only what is not a number or a text is unreadable.
function asItComes(value: Json): string {
  return typeof value === "number" || typeof value === "string" ? String(value) : MISSING;
}

export function truncationNote(list: TabuletList | undefined): string | undefined {
  return list ? truncationLine(list, asItComes) : undefined;
}
