// The Companion section's texts: its one button per status and action, the notes and detail
// lines, and the record that stands in for a rejected check.
import { errorText } from "./errors";
import { versionLabel } from "./format";
import { type Json, objectOf, textOf } from "./replies";

// Members are read through the reply readers: one of the wrong type counts as absent.
export interface CompanionUpdateStatus {
  status?: unknown;
  current?: unknown;
  latest?: unknown;
  notes?: unknown;
  detail?: unknown;
}

export type CompanionAction = "checking" | "updating" | undefined;

const statusOf = (update: Json) => textOf(objectOf(update)?.status);

// The version to update to: only while the feed offers one.
export function offeredVersion(update: Json): string | undefined {
  return statusOf(update) === "available" ? textOf(objectOf(update)?.latest) : undefined;
}

export interface CompanionButton {
  kind: "update" | "check";
  text: string;
  // Disabled while either action runs.
  disabled: boolean;
}

export function companionButton(update: Json, action: CompanionAction): CompanionButton {
  const disabled = action !== undefined;
  const offered = offeredVersion(update);
  if (offered !== undefined) {
    const text = action === "updating" ? "Updating · Companion will restart…" : `Click here to update Companion · ${versionLabel(offered)}`;
    return { kind: "update", text, disabled };
  }
  let text = "Check for Companion updates";
  if (action === "checking") {
    text = "Checking for Companion updates…";
  } else if (statusOf(update) === "up-to-date") {
    text = `Companion ${versionLabel(textOf(objectOf(update)?.current) ?? "?")} · up to date`;
  }
  return { kind: "check", text, disabled };
}

// The release notes, while an update is offered.
export function companionNotes(update: Json): string | undefined {
  return statusOf(update) === "available" ? textOf(objectOf(update)?.notes) || undefined : undefined;
}

// Why the state is unknown.
export function companionDetail(update: Json): string | undefined {
  return statusOf(update) === "unknown" ? textOf(objectOf(update)?.detail) || undefined : undefined;
}

export function companionCheckRejected(failure: unknown): CompanionUpdateStatus {
  return { status: "unknown", current: "", latest: null, notes: null, detail: errorText(failure) };
}
