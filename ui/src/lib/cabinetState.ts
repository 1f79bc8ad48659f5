// What the page knows of one connection, read from its cabinet.
import type { Call } from "./commands";
import { type Connection, onThisPc } from "./connections";
import { errorText } from "./errors";
import { checkTabuletList, type Json, member, type TabuletList } from "./replies";

export interface CabinetSnapshot {
  ok: boolean;
  latencyMs: number | null;
  health?: Json;
  error: string | null;
}

export interface CabinetState {
  snapshot: CabinetSnapshot;
  boxes?: TabuletList;
  boxError?: string;
}

export function tabuletCall(call: Call, connection: Connection, action: string, name: string | null = null) {
  return call("cabinet_tabulet", { id: connection.id, endpoint: connection.endpoint, action, name });
}

export async function loadCabinetState(call: Call, connection: Connection): Promise<CabinetState> {
  let snapshot: CabinetSnapshot;
  try {
    snapshot = await call("cabinet_snapshot", { id: connection.id, endpoint: connection.endpoint });
  } catch (failure) {
    return { snapshot: { ok: false, latencyMs: null, error: errorText(failure) } };
  }
  if (member(snapshot, "health", "tabulet", "enabled") !== true) {
    return { snapshot };
  }
  try {
    return { snapshot, boxes: checkTabuletList(await tabuletCall(call, connection, "list")) };
  } catch (failure) {
    return { snapshot, boxError: errorText(failure) };
  }
}

// The Core on this PC as the built-in entry, probed while no saved connection is local.
export function loadLocalState(call: Call): Promise<CabinetState> {
  return loadCabinetState(call, onThisPc);
}
