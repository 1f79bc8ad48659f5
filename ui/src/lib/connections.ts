// Saved cabinet connections and the rules about their addresses.

export type ConnectionKind = "memory" | "cloud";

export interface Connection {
  id: string;
  name: string;
  endpoint: string;
  kind: ConnectionKind;
  authenticated?: boolean;
  authMode?: string;
}

export const LOCAL_ENDPOINT = "http://127.0.0.1:7437";

export const DEFAULT_CABINET_NAME = "Custom cabinet";

// The built-in entry for the Core on this PC; it joins the list only through "use this PC".
export const onThisPc: Connection = Object.freeze({
  id: "local",
  name: "On this PC",
  endpoint: LOCAL_ENDPOINT,
  kind: "memory",
}) as Connection;

const loopbackHosts = new Set(["127.0.0.1", "localhost", "[::1]", "::1"]);

export function isLocal(connection: Connection | null | undefined): boolean {
  if (!connection) {
    return false;
  }
  try {
    return loopbackHosts.has(new URL(connection.endpoint).hostname);
  } catch {
    return false;
  }
}

// The URL's host, with the port only when it is not the scheme's default (the parser drops those).
export function hostOf(address: string): string {
  try {
    return new URL(address).host;
  } catch {
    return address;
  }
}

export function consoleUrl(connection: Connection, account = false): string {
  const { endpoint } = connection;
  if (connection.kind === "cloud" && endpoint.endsWith("/api")) {
    return endpoint.slice(0, -"/api".length) + (account ? "/" : "/console/");
  }
  return endpoint;
}
