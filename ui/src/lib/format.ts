// Number, size and time texts. A value that cannot be read shows as "—", never "NaN".

export const MISSING = "—";

function numeric(value: unknown): number | undefined {
  if (value === null) {
    return 0;
  }
  if (typeof value === "number") {
    return Number.isFinite(value) ? value : undefined;
  }
  if (typeof value === "string" && value.trim() !== "") {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

// A missing member is "—"; null counts as 0, as the cabinet's JSON means it.
export function formatCount(value: unknown): string {
  if (value === undefined) {
    return MISSING;
  }
  const n = numeric(value);
  return n === undefined ? MISSING : n.toLocaleString();
}

export function formatBytes(value: unknown): string {
  const n = value === undefined ? undefined : numeric(value);
  if (n === undefined) {
    return MISSING;
  }
  if (n >= 1_000_000_000) {
    return `${(n / 1_000_000_000).toFixed(1)} GB`;
  }
  if (n >= 1_000_000) {
    return `${Math.round(n / 1_000_000)} MB`;
  }
  // A download that has just begun reads as such, not as a megabyte already there.
  return n >= 1_000 ? `${Math.round(n / 1_000)} kB` : `${n} B`;
}

// "v" and a version, which may already begin with one: shown once, as in v0.3.0.
export const versionLabel = (version: string): string => `v${version.replace(/^v+/, "")}`;

// Hour and two-digit minute in the user's locale, e.g. "3:07 PM".
export function formatClock(date: Date): string {
  if (Number.isNaN(date.getTime())) {
    return MISSING;
  }
  return date.toLocaleTimeString([], { hour: "numeric", minute: "2-digit" });
}

// Date and time in the web view's default locale format.
export function formatDateTime(date: Date | undefined): string {
  if (!date || Number.isNaN(date.getTime())) {
    return MISSING;
  }
  return date.toLocaleString();
}
