// The saved connections and the selection in the web view's local storage, with the import of the
// two older forms. Older keys are read, never deleted.
import { type Connection, DEFAULT_CABINET_NAME, LOCAL_ENDPOINT, onThisPc } from "./connections";

export const CONNECTIONS_KEY = "palvane.connections.v2";
// Where a saved list that cannot be read is kept before the empty list replaces it.
export const UNREADABLE_CONNECTIONS_KEY = "palvane.connections.v2.unreadable";
export const LEGACY_CABINETS_KEY = "palvane.cabinets";
export const ENDPOINT_KEY = "palvane.endpoint";
export const ACTIVE_KEY = "palvane.activeCabinet";

type Store = Pick<Storage, "getItem" | "setItem" | "removeItem">;

function withoutTrailingSlash(endpoint: string): string {
  return endpoint.endsWith("/") ? endpoint.slice(0, -1) : endpoint;
}

function nonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

// An entry without a usable id gets a fresh one, or it could never be refreshed or forgotten.
function fromStored(value: unknown, newId: () => string): Connection | undefined {
  if (!value || typeof value !== "object" || Array.isArray(value)) {
    return undefined;
  }
  const entry = value as Record<string, unknown>;
  if (!nonEmptyText(entry.endpoint) || entry.kind === "tabulet") {
    return undefined;
  }
  const connection: Connection = {
    id: nonEmptyText(entry.id) ? entry.id : newId(),
    name: nonEmptyText(entry.name) ? entry.name : DEFAULT_CABINET_NAME,
    endpoint: withoutTrailingSlash(entry.endpoint),
    kind: entry.kind === "cloud" ? "cloud" : "memory",
    authenticated: Boolean(entry.authenticated),
  };
  if (nonEmptyText(entry.authMode)) {
    connection.authMode = entry.authMode;
  }
  return connection;
}

// Imported entries may share an id, the built-in "local" among them: a later one gets a new id, or
// refreshing and forgetting one would act on the other.
function withUniqueIds(list: Connection[], newId: () => string): Connection[] {
  const taken = new Set<string>();
  return list.map((connection) => {
    const unique = taken.has(connection.id) ? { ...connection, id: newId() } : connection;
    taken.add(unique.id);
    return unique;
  });
}

export function loadConnections(store: Pick<Storage, "getItem">, newId: () => string): Connection[] {
  try {
    const current = store.getItem(CONNECTIONS_KEY);
    const parsed: unknown = JSON.parse(current ?? store.getItem(LEGACY_CABINETS_KEY) ?? "null");
    const list = Array.isArray(parsed)
      ? parsed.flatMap((value) => fromStored(value, newId) ?? [])
      : [];
    if (current !== null) {
      return list;
    }
    const legacyEndpoint = store.getItem(ENDPOINT_KEY);
    if (nonEmptyText(legacyEndpoint)) {
      const endpoint = withoutTrailingSlash(legacyEndpoint);
      if (!list.some((connection) => connection.endpoint === endpoint)) {
        // The oldest form kept only an address; the Core on this PC becomes the built-in entry.
        list.push(
          endpoint === LOCAL_ENDPOINT
            ? { ...onThisPc }
            : { id: newId(), name: DEFAULT_CABINET_NAME, endpoint, kind: "memory" },
        );
      }
    }
    return withUniqueIds(list, newId);
  } catch {
    return [];
  }
}

// A saved list that is not a JSON list would be replaced by the empty one: its text is set aside
// first, and an earlier one set aside is not overwritten.
export function setAsideUnreadable(store: Store): void {
  const text = store.getItem(CONNECTIONS_KEY);
  if (text === null || store.getItem(UNREADABLE_CONNECTIONS_KEY) !== null) {
    return;
  }
  try {
    if (Array.isArray(JSON.parse(text))) {
      return;
    }
  } catch {
    // Not JSON at all: set aside too.
  }
  store.setItem(UNREADABLE_CONNECTIONS_KEY, text);
}

// Members in a fixed order; one without a value is left out.
export function serializeConnections(connections: readonly Connection[]): string {
  return JSON.stringify(
    connections.map(({ id, name, endpoint, kind, authenticated, authMode }) => ({
      id,
      name,
      endpoint,
      kind,
      authenticated,
      authMode: authMode === "" ? undefined : authMode,
    })),
  );
}

export function saveConnections(store: Store, connections: readonly Connection[]): void {
  store.setItem(CONNECTIONS_KEY, serializeConnections(connections));
}

export function saveSelection(store: Store, connection: Connection): void {
  store.setItem(ENDPOINT_KEY, connection.endpoint);
  store.setItem(ACTIVE_KEY, connection.id);
}

export function clearSelection(store: Store): void {
  store.removeItem(ENDPOINT_KEY);
  store.removeItem(ACTIVE_KEY);
}

export function storedActiveId(store: Pick<Storage, "getItem">): string {
  try {
    return store.getItem(ACTIVE_KEY) ?? "";
  } catch {
    return "";
  }
}
