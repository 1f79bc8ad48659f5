import { describe, expect, it } from "vitest";

import type { CabinetState } from "../src/lib/cabinetState";
import { type Connection, isLocal } from "../src/lib/connections";
import { Refresher } from "../src/lib/refresh";

interface Pending {
  resolve(state: CabinetState): void;
}

// Loads that wait until the test answers them, one deferred per (run, connection).
function harness() {
  const pending = new Map<string, Pending[]>();
  const events: string[] = [];
  const waitFor = (key: string) =>
    new Promise<CabinetState>((resolve) => {
      pending.set(key, [...(pending.get(key) ?? []), { resolve }]);
    });
  let clock = 0;
  const refresher = new Refresher(
    {
      load: (connection) => waitFor(connection.id),
      loadLocal: () => waitFor("built-in"),
      needsLocal: (list) => !list.some(isLocal),
      now: () => new Date(++clock),
    },
    {
      started: () => events.push("started"),
      stored: (id, state) => events.push(`stored ${id} ${state.snapshot.error}`),
      storedLocal: (state) => events.push(`local ${state.snapshot.error}`),
      finished: (at) => events.push(`finished ${at.getTime()}`),
    },
  );
  const answer = (key: string, label: string) => {
    const queue = pending.get(key)!;
    queue.shift()!.resolve({ snapshot: { ok: false, latencyMs: null, error: label } });
  };
  return { refresher, events, answer, pending };
}

const lan: Connection = { id: "a", name: "A", endpoint: "http://10.0.0.1:7437", kind: "memory" };
const other: Connection = { id: "b", name: "B", endpoint: "http://10.0.0.2:7437", kind: "memory" };
const local: Connection = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("refresh runs", () => {
  it("stores each result as it arrives and finishes once all have", async () => {
    const { refresher, events, answer } = harness();
    const run = refresher.run([lan, other]);
    answer("b", "second");
    await flush();
    expect(events).toEqual(["started", "stored b second"]);
    answer("built-in", "core");
    answer("a", "first");
    await run;
    expect(events).toEqual(["started", "stored b second", "local core", "stored a first", "finished 1"]);
  });

  it("probes the built-in entry only when no saved connection is local", async () => {
    const { refresher, pending, answer } = harness();
    const withLocal = refresher.run([local, lan]);
    expect([...pending.keys()]).toEqual(["local", "a"]);
    answer("local", "l");
    answer("a", "a");
    await withLocal;
    const empty = refresher.run([]);
    expect(pending.get("built-in")).toHaveLength(1);
    answer("built-in", "core");
    await empty;
  });

  it("drops a slow older run's results, and only the newest run finishes", async () => {
    const { refresher, events, answer } = harness();
    const older = refresher.run([lan]);
    const newer = refresher.run([lan]);
    answer("a", "old");
    answer("built-in", "old core");
    await older;
    expect(events).toEqual(["started", "started"]);
    answer("a", "new");
    answer("built-in", "new core");
    await newer;
    expect(events).toEqual(["started", "started", "stored a new", "local new core", "finished 1"]);
  });

  it("keeps the newest results when the older run answers last", async () => {
    const { refresher, events, answer, pending } = harness();
    const older = refresher.run([lan]);
    const newer = refresher.run([lan]);
    // Answer the newer run's loads first, then the older one's.
    pending.get("a")!.reverse();
    pending.get("built-in")!.reverse();
    answer("a", "new");
    answer("built-in", "new core");
    await newer;
    answer("a", "old");
    answer("built-in", "old core");
    await older;
    expect(events).toEqual(["started", "started", "stored a new", "local new core", "finished 1"]);
  });

  it("stores nothing after it has been invalidated", async () => {
    const { refresher, events, answer } = harness();
    const run = refresher.run([lan]);
    refresher.invalidate();
    answer("a", "late");
    answer("built-in", "late");
    await run;
    expect(events).toEqual(["started"]);
  });
});
