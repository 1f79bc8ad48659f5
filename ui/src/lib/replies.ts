// Readers of the cabinet replies that only the page looks into. Members are used as they come and a
// member of the wrong type reads as absent; only three replies have their shape checked.

export type Json = unknown;
export type JsonObject = Record<string, unknown>;

export function objectOf(value: Json): JsonObject | undefined {
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as JsonObject) : undefined;
}

// The member at a path of keys, or undefined when any step is not an object.
export function member(value: Json, ...path: string[]): Json {
  let at: Json = value;
  for (const key of path) {
    const object = objectOf(at);
    if (!object) {
      return undefined;
    }
    at = object[key];
  }
  return at;
}

// Present and not false, 0, null or empty text.
export function isSet(value: Json): boolean {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== "";
}

// Only the JSON value false; a missing member is not exactly false.
export function isExactlyFalse(value: Json): boolean {
  return value === false;
}

export function textOf(value: Json): string | undefined {
  return typeof value === "string" ? value : undefined;
}

export function numberOf(value: Json): number | undefined {
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

export function arrayOf(value: Json): unknown[] {
  return Array.isArray(value) ? value : [];
}

// A date-time given as ISO 8601 text or as milliseconds since 1970.
export function dateOf(value: Json): Date | undefined {
  const date = typeof value === "string" ? new Date(value) : typeof value === "number" ? new Date(value) : undefined;
  return date && !Number.isNaN(date.getTime()) ? date : undefined;
}

// A stable key of a date-time member, to tell when it changed.
export function dateKey(value: Json): number | undefined {
  return dateOf(value)?.getTime();
}

export const INVALID_TABULET_LIST = "The cabinet returned an invalid Tabulet list.";
export const INVALID_ADDON_LIST = "The cabinet returned an invalid add-on list.";
export const INVALID_SCHEMA = "Invalid schema response.";

export interface TabuletList {
  data: unknown[];
  meta: JsonObject & { enabled: boolean };
}

export function checkTabuletList(reply: Json): TabuletList {
  const object = objectOf(reply);
  const meta = objectOf(object?.meta);
  if (!object || !Array.isArray(object.data) || !meta || typeof meta.enabled !== "boolean") {
    throw new Error(INVALID_TABULET_LIST);
  }
  return object as unknown as TabuletList;
}

export function checkAddonList(reply: Json): unknown[] {
  const data = member(reply, "data");
  if (!Array.isArray(data)) {
    throw new Error(INVALID_ADDON_LIST);
  }
  return data;
}

export function checkSchema(reply: Json): unknown[] {
  const tables = member(reply, "data", "tables");
  if (!Array.isArray(tables)) {
    throw new Error(INVALID_SCHEMA);
  }
  return tables;
}

// The add-on record of the given id in an add-on list reply, without a shape check.
export function addonById(reply: Json, id: string): JsonObject | undefined {
  return arrayOf(member(reply, "data"))
    .map(objectOf)
    .find((record) => record?.id === id);
}

// --- Health reply ---

export function documentCount(health: Json): number | undefined {
  return numberOf(member(health, "counts", "documents")) ?? numberOf(member(health, "counts", "docs"));
}

export interface StorageState {
  present: boolean;
  working: boolean;
  warning: boolean;
  adapter?: string;
  location?: string;
}

export function storageState(health: Json): StorageState {
  const storage = objectOf(member(health, "storage"));
  const adapter = textOf(storage?.adapter);
  const location = textOf(storage?.location);
  return {
    present: storage !== undefined,
    working: isSet(storage?.ok),
    warning: isExactlyFalse(storage?.ok),
    adapter: adapter || undefined,
    location: location || undefined,
  };
}

export interface TabuletAddonState {
  enabled: boolean;
  working: boolean;
  boxes: number;
}

export function tabuletState(health: Json): TabuletAddonState {
  const tabulet = objectOf(member(health, "tabulet"));
  return {
    enabled: isSet(tabulet?.enabled),
    working: isSet(tabulet?.ok),
    boxes: numberOf(tabulet?.boxes) ?? 0,
  };
}

// The embedding provider: the health reply's, else the add-on info's, else "none".
export function embeddingsProvider(health: Json, addonInfo?: Json): string {
  return textOf(member(health, "embeddings", "provider")) ?? textOf(member(addonInfo, "provider")) ?? "none";
}

export function embeddingsOff(provider: string): boolean {
  return provider.startsWith("none");
}

// --- Tabulet records ---

export const DEFAULT_TABULET_DESCRIPTION = "Structured data for your agents.";

export function tabuletDescription(record: Json): string {
  return textOf(member(record, "description")) || DEFAULT_TABULET_DESCRIPTION;
}

export function isIndexed(record: Json): boolean {
  return isSet(member(record, "index"));
}

// "Showing {returned} of {available} datasets." when the list is cut, else nothing.
export function truncationLine(list: TabuletList, count: (value: Json) => string): string | undefined {
  if (!isSet(list.meta.truncated)) {
    return undefined;
  }
  return `Showing ${count(list.meta.returned)} of ${count(list.meta.available)} datasets.`;
}

// The runtime's complaint, only when its ok is exactly false.
export function runtimeError(list: TabuletList): string | undefined {
  const runtime = objectOf(list.meta.runtime);
  if (!isExactlyFalse(runtime?.ok)) {
    return undefined;
  }
  return textOf(runtime?.detail) ?? "";
}

// --- Add-on installation progress ---

export interface JobProgress {
  measurable: boolean;
  done: number;
  total: number;
  bytes: boolean;
  detail: string;
}

export function jobProgress(job: Json): JobProgress {
  const total = numberOf(member(job, "progress", "total")) ?? 0;
  return {
    measurable: isSet(total),
    done: numberOf(member(job, "progress", "done")) ?? 0,
    total,
    bytes: member(job, "phase") === "download",
    detail: textOf(member(job, "detail")) || "Working…",
  };
}

// --- Sharing status ---

export interface SharingState {
  active: boolean;
  code?: string;
  address?: string;
  port?: number;
  expiresAt?: Date;
  pairedClients: number;
}

export function sharingState(data: Json): SharingState {
  const code = textOf(member(data, "code"));
  const first = arrayOf(member(data, "addresses")).find((address) => typeof address === "string");
  return {
    active: isSet(member(data, "active")),
    code: isSet(member(data, "pairingOpen")) && code ? code : undefined,
    address: textOf(first),
    port: numberOf(member(data, "port")),
    expiresAt: dateOf(member(data, "expiresAt")),
    pairedClients: numberOf(member(data, "pairedClients")) ?? 0,
  };
}
