import { describe, expect, it } from "vitest";

import { loadCabinetState } from "../src/lib/cabinetState";
import type { Connection } from "../src/lib/connections";
import { formatCount } from "../src/lib/format";
import {
  addonById,
  checkAddonList,
  checkSchema,
  checkTabuletList,
  dateKey,
  dateOf,
  documentCount,
  embeddingsOff,
  embeddingsProvider,
  isExactlyFalse,
  isSet,
  jobProgress,
  runtimeError,
  sharingState,
  storageState,
  tabuletDescription,
  tabuletState,
  truncationLine,
} from "../src/lib/replies";

describe("set and exactly false", () => {
  it.each([
    [undefined, false, false],
    [null, false, false],
    [false, false, true],
    [0, false, false],
    ["", false, false],
    [true, true, false],
    [1, true, false],
    ["x", true, false],
    [{}, true, false],
  ])("%o: set %s, exactly false %s", (value, set, exactlyFalse) => {
    expect(isSet(value)).toBe(set);
    expect(isExactlyFalse(value)).toBe(exactlyFalse);
  });
});

describe("dates", () => {
  it.each([
    ["2026-01-02T03:04:05Z", Date.UTC(2026, 0, 2, 3, 4, 5)],
    [1767323045000, 1767323045000],
    ["not a date", undefined],
    [Number.NaN, undefined],
    [null, undefined],
    [{}, undefined],
  ])("%o → %s", (value, time) => {
    expect(dateOf(value)?.getTime()).toBe(time);
    expect(dateKey(value)).toBe(time);
  });
});

describe("health reply", () => {
  it.each([
    [{ counts: { documents: 7, docs: 3 } }, 7],
    [{ counts: { docs: 12 } }, 12],
    [{ counts: {} }, undefined],
    [{ counts: { documents: "7" } }, undefined],
    [{ counts: 5 }, undefined],
    [null, undefined],
  ])("documents of %o → %s", (health, count) => {
    expect(documentCount(health)).toBe(count);
  });

  it("shows a missing count as —", () => {
    expect(formatCount(documentCount({}))).toBe("—");
  });

  it.each([
    [{ storage: { ok: true, adapter: "sqlite", location: "C:\\data" } }, { present: true, working: true, warning: false, adapter: "sqlite", location: "C:\\data" }],
    [{ storage: { adapter: "", location: "" } }, { present: true, working: false, warning: false, adapter: undefined, location: undefined }],
    [{ storage: { ok: false, adapter: 3 } }, { present: true, working: false, warning: true, adapter: undefined, location: undefined }],
    [{ storage: "fine" }, { present: false, working: false, warning: false, adapter: undefined, location: undefined }],
    [{}, { present: false, working: false, warning: false, adapter: undefined, location: undefined }],
  ])("storage of %o", (health, expected) => {
    expect(storageState(health)).toEqual(expected);
  });

  it.each([
    [{ tabulet: { enabled: true } }, { enabled: true, working: false, boxes: 0 }],
    [{ tabulet: { enabled: true, ok: true, boxes: 4 } }, { enabled: true, working: true, boxes: 4 }],
    [{ tabulet: { enabled: 0, boxes: "4" } }, { enabled: false, working: false, boxes: 0 }],
    [{ tabulet: [] }, { enabled: false, working: false, boxes: 0 }],
    [{}, { enabled: false, working: false, boxes: 0 }],
  ])("Tabulet add-on of %o", (health, expected) => {
    expect(tabuletState(health)).toEqual(expected);
  });

  it.each([
    [{ embeddings: { provider: "onnx" } }, undefined, "onnx", false],
    [{ embeddings: { provider: "none-local" } }, undefined, "none-local", true],
    [{ embeddings: {} }, { provider: "transformers" }, "transformers", false],
    [{ embeddings: { provider: 5 } }, { provider: 6 }, "none", true],
    [{}, undefined, "none", true],
  ])("embeddings provider of %o with info %o", (health, info, provider, off) => {
    expect(embeddingsProvider(health, info)).toBe(provider);
    expect(embeddingsOff(embeddingsProvider(health, info))).toBe(off);
  });
});

describe("the three shape checks", () => {
  it.each([
    [{ data: [], meta: { enabled: true } }, true],
    [{ data: [{ name: "a" }], meta: { enabled: false, truncated: true } }, true],
    [{ data: [], meta: { enabled: "yes" } }, false],
    [{ data: [], meta: {} }, false],
    [{ data: {}, meta: { enabled: true } }, false],
    [{ data: [], meta: [] }, false],
    [null, false],
    ["list", false],
  ])("Tabulet list %o passes: %s", (reply, passes) => {
    if (passes) {
      expect(checkTabuletList(reply)).toBe(reply);
    } else {
      expect(() => checkTabuletList(reply)).toThrow(new Error("The cabinet returned an invalid Tabulet list."));
    }
  });

  it.each([
    [{ data: [] }, true],
    [{ data: null }, false],
    [null, false],
  ])("add-on list %o passes: %s", (reply, passes) => {
    if (passes) {
      expect(checkAddonList(reply)).toEqual([]);
    } else {
      expect(() => checkAddonList(reply)).toThrow(new Error("The cabinet returned an invalid add-on list."));
    }
  });

  it.each([
    [{ data: { tables: [] } }, true],
    [{ data: { tables: {} } }, false],
    [{ tables: [] }, false],
    [null, false],
  ])("schema %o passes: %s", (reply, passes) => {
    if (passes) {
      expect(checkSchema(reply)).toEqual([]);
    } else {
      expect(() => checkSchema(reply)).toThrow(new Error("Invalid schema response."));
    }
  });
});

describe("Tabulet list and records", () => {
  const list = (meta: Record<string, unknown>) => checkTabuletList({ data: [], meta: { enabled: true, ...meta } });

  it("adds the truncation line only when the list is cut", () => {
    expect(truncationLine(list({ truncated: true, returned: 50, available: 120 }), formatCount)).toBe("Showing 50 of 120 datasets.");
    expect(truncationLine(list({ truncated: false, returned: 50, available: 120 }), formatCount)).toBeUndefined();
    expect(truncationLine(list({ truncated: true }), formatCount)).toBe("Showing — of — datasets.");
  });

  it.each([
    [{ runtime: { ok: false, detail: "Python is missing." } }, "Python is missing."],
    [{ runtime: { ok: false } }, ""],
    [{ runtime: { detail: "ignored" } }, undefined],
    [{ runtime: { ok: 0, detail: "ignored" } }, undefined],
    [{}, undefined],
  ])("runtime error of %o → %s", (meta, expected) => {
    expect(runtimeError(list(meta))).toBe(expected);
  });

  it.each([
    [{ description: "Invoices" }, "Invoices"],
    [{ description: "" }, "Structured data for your agents."],
    [{ description: 3 }, "Structured data for your agents."],
    [{}, "Structured data for your agents."],
  ])("description of %o", (record, expected) => {
    expect(tabuletDescription(record)).toBe(expected);
  });
});

describe("add-on records", () => {
  it("finds a record by id and tolerates a list that is not one", () => {
    const reply = { data: [null, { id: "tabulet" }, { id: "embeddings", info: { model: "m" } }] };
    expect(addonById(reply, "embeddings")).toEqual({ id: "embeddings", info: { model: "m" } });
    expect(addonById({ data: "x" }, "embeddings")).toBeUndefined();
    expect(addonById(null, "embeddings")).toBeUndefined();
  });

  it.each([
    [{ phase: "download", progress: { done: 5, total: 10 }, detail: "Fetching" }, { measurable: true, done: 5, total: 10, bytes: true, detail: "Fetching" }],
    [{ progress: { done: 2 } }, { measurable: false, done: 2, total: 0, bytes: false, detail: "Working…" }],
    [undefined, { measurable: false, done: 0, total: 0, bytes: false, detail: "Working…" }],
    [{ progress: "half", detail: 4 }, { measurable: false, done: 0, total: 0, bytes: false, detail: "Working…" }],
  ])("progress of job %o", (job, expected) => {
    expect(jobProgress(job)).toEqual(expected);
  });
});

describe("sharing status", () => {
  it("reads null as not shared", () => {
    expect(sharingState(null)).toEqual({ active: false, pairedClients: 0, code: undefined, address: undefined, port: undefined, expiresAt: undefined });
  });

  it("shows the code only while pairing is open and reads both date forms", () => {
    const open = sharingState({ active: true, pairingOpen: true, code: "123456", addresses: [7, "http://10.0.0.4:7437"], port: 7437, expiresAt: "2026-01-02T03:04:05Z", pairedClients: 2 });
    expect(open).toMatchObject({ active: true, code: "123456", address: "http://10.0.0.4:7437", port: 7437, pairedClients: 2 });
    expect(open.expiresAt?.getTime()).toBe(Date.UTC(2026, 0, 2, 3, 4, 5));
    expect(sharingState({ active: true, pairingOpen: false, code: "123456", expiresAt: 1767323045000 })).toMatchObject({ code: undefined });
    expect(sharingState({ expiresAt: "soon" }).expiresAt).toBeUndefined();
  });
});

describe("loadCabinetState", () => {
  const connection: Connection = { id: "c1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory" };
  type Answers = Record<string, (args: Record<string, unknown>) => unknown>;
  const fakeInvoke = (answers: Answers, calls: string[] = []) =>
    (<T,>(command: string, args: Record<string, unknown> = {}) => {
      calls.push(command);
      try {
        return Promise.resolve(answers[command]!(args) as T);
      } catch (failure) {
        return Promise.reject(failure);
      }
    }) as <T = unknown>(command: string, args?: Record<string, unknown>) => Promise<T>;
  const snapshot = (health: unknown) => ({ ok: true, latencyMs: 4, health, error: null });
  const list = { data: [{ name: "invoices" }], meta: { enabled: true } };

  it("turns a rejection into an offline snapshot with the native sentence", async () => {
    const state = await loadCabinetState(
      fakeInvoke({
        cabinet_snapshot: () => {
          throw "The cabinet did not answer in time.";
        },
      }),
      connection,
    );
    expect(state).toEqual({ snapshot: { ok: false, latencyMs: null, error: "The cabinet did not answer in time." } });
  });

  it.each([
    [{ ok: true, storage: {} }],
    [{ ok: true, tabulet: { enabled: false } }],
    [{ ok: true, tabulet: { enabled: 1 } }],
    [null],
  ])("reads no Tabulet list for health %o", async (health) => {
    const calls: string[] = [];
    const state = await loadCabinetState(fakeInvoke({ cabinet_snapshot: () => snapshot(health) }, calls), connection);
    expect(state).toEqual({ snapshot: snapshot(health) });
    expect(calls).toEqual(["cabinet_snapshot"]);
  });

  it("reads the Tabulet list with the connection's id and address", async () => {
    let args: Record<string, unknown> = {};
    const state = await loadCabinetState(
      fakeInvoke({
        cabinet_snapshot: () => snapshot({ tabulet: { enabled: true } }),
        cabinet_tabulet: (given) => ((args = given), list),
      }),
      connection,
    );
    expect(args).toEqual({ id: "c1", endpoint: "http://10.0.0.2:7437", action: "list", name: null });
    expect(state.boxes).toBe(list);
    expect(state.boxError).toBeUndefined();
  });

  it.each([
    [() => null, "The cabinet returned an invalid Tabulet list."],
    [() => ({ data: [], meta: {} }), "The cabinet returned an invalid Tabulet list."],
    [
      () => {
        throw "Tabulet is not installed.";
      },
      "Tabulet is not installed.",
    ],
  ])("keeps the snapshot and gives boxError for a failed list (%#)", async (answer, error) => {
    const state = await loadCabinetState(
      fakeInvoke({ cabinet_snapshot: () => snapshot({ tabulet: { enabled: true } }), cabinet_tabulet: answer }),
      connection,
    );
    expect(state).toEqual({ snapshot: snapshot({ tabulet: { enabled: true } }), boxError: error });
  });
});
