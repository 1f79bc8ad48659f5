import { describe, expect, it } from "vitest";

import type { CabinetState } from "../src/lib/cabinetState";
import { cabinetLines, groupNote, rowDetail, statusLight, tabuletRowLine, truncationNote } from "../src/lib/cabinetLines";
import type { Connection } from "../src/lib/connections";
import { checkTabuletList } from "../src/lib/replies";

const desk: Connection = { id: "d1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory", authenticated: false };
const list = (data: unknown[], meta: Record<string, unknown> = {}) => checkTabuletList({ data, meta: { enabled: true, ...meta } });

describe("the row light", () => {
  it.each([
    ["no snapshot", undefined, "status-pip", "Checking"],
    ["ok", { ok: true, latencyMs: 4, error: null }, "status-pip ready", "Available"],
    ["failed with a text", { ok: false, latencyMs: null, error: "Could not reach 10.0.0.2:7437." }, "status-pip offline", "Could not reach 10.0.0.2:7437."],
    ["not ok, no error", { ok: false, latencyMs: 4, error: null }, "status-pip offline", "Checking"],
    ["an error that is not text", { ok: false, latencyMs: 4, error: { deep: 1 } as unknown as string }, "status-pip offline", "Checking"],
  ])("%s", (_, snapshot, className, tooltip) => {
    expect(statusLight(snapshot)).toEqual({ className, tooltip });
  });

  it("names the host with a port only when it is not the default, and the selection", () => {
    expect(rowDetail(desk, true)).toBe("10.0.0.2:7437 · Selected");
    expect(rowDetail({ ...desk, endpoint: "https://lab.example:443/api" }, false)).toBe("lab.example");
  });
});

describe("cabinetLines", () => {
  const lines = (connection: Connection, state: CabinetState | undefined) =>
    Object.fromEntries(cabinetLines(connection, state).map(({ label, value }) => [label, value]));

  it("without a snapshot everything is still being checked", () => {
    expect(cabinetLines(desk, undefined)).toEqual([
      { label: "Connection", value: "Checking" },
      { label: "Core version", value: "—" },
      { label: "Round trip", value: "—" },
      { label: "Documents", value: "—" },
      { label: "Authentication", value: "None" },
    ]);
  });

  it.each([
    ["ready, docs only", { ok: true, version: "2.4.1", counts: { docs: 1234 } }, 9, { Connection: "Ready", "Core version": "2.4.1", "Round trip": "9 ms", Documents: (1234).toLocaleString() }],
    ["documents before docs", { ok: true, counts: { documents: 3, docs: 12 } }, 0, { Documents: "3", "Round trip": "0 ms" }],
    ["documents null falls back to docs", { counts: { documents: null, docs: 12 } }, null, { Documents: "12", "Round trip": "—" }],
    ["unreadable values", { version: 7, counts: { documents: "many" } }, Number.NaN, { "Core version": "—", Documents: "—", "Round trip": "—" }],
    ["empty version", { version: "" }, 1, { "Core version": "—" }],
  ])("%s", (_, health, latencyMs, expected) => {
    const ok = (health as { ok?: unknown }).ok === true;
    expect(lines(desk, { snapshot: { ok, latencyMs, health, error: null } })).toMatchObject({ Connection: ok ? "Ready" : "Needs attention", ...expected });
  });

  it("counts the Tabulets only when the add-on is enabled, and says when the list could not be read", () => {
    const health = { ok: true, tabulet: { enabled: true } };
    expect(lines(desk, { snapshot: { ok: true, latencyMs: 1, health, error: null }, boxes: list([{}, {}]) }).Tabulets).toBe("2");
    expect(lines(desk, { snapshot: { ok: true, latencyMs: 1, health, error: null }, boxError: "No." }).Tabulets).toBe("Unavailable");
    expect(lines(desk, { snapshot: { ok: true, latencyMs: 1, health: { tabulet: { enabled: 1 } }, error: null } })).not.toHaveProperty("Tabulets");
  });

  it.each([
    [{ authMode: "pairing", authenticated: false }, "Paired cabinet access"],
    [{ authMode: "bearer", authenticated: true }, "Saved credential"],
    [{ authenticated: true }, "Saved credential"],
    [{ authenticated: false }, "None"],
    [{}, "None"],
  ])("authentication of %o: %s", (fields, text) => {
    expect(lines({ id: "x", name: "X", endpoint: "http://x", kind: "memory", ...fields }, undefined).Authentication).toBe(text);
  });
});

describe("Tabulet groups", () => {
  it.each([
    [{ name: "a", items: { files: 1234 }, state: "ready" }, `${(1234).toLocaleString()} items · ready`],
    [{ name: "a", building: true, state: "ready" }, "— items · Updating"],
    [{ name: "a", items: { files: "x" }, state: 5 }, "— items · —"],
  ])("row line of %o", (record, line) => {
    expect(tabuletRowLine(record)).toBe(line);
  });

  const snapshot = { ok: true, latencyMs: 1, error: null };
  it.each([
    ["a failed list", { snapshot, boxError: "The cabinet returned an invalid Tabulet list." }, { kind: "error", text: "The cabinet returned an invalid Tabulet list." }],
    ["a runtime that is down, rows present", { snapshot, boxes: list([{}], { runtime: { ok: false, detail: "Runtime stopped." } }) }, { kind: "error", text: "Runtime stopped." }],
    ["a runtime down without a detail", { snapshot, boxes: list([{}], { runtime: { ok: false, detail: 3 } }) }, { kind: "error", text: "—" }],
    ["runtime ok absent", { snapshot, boxes: list([{}], { runtime: {} }) }, undefined],
    ["no datasets", { snapshot, boxes: list([]) }, { kind: "empty", text: "Enabled, with no datasets configured yet." }],
    ["not read yet", { snapshot }, undefined],
  ])("note: %s", (_, state, note) => {
    expect(groupNote(state as CabinetState)).toEqual(note);
  });

  it.each([
    [{ truncated: true, returned: 50, available: 72 }, "Showing 50 of 72 datasets."],
    [{ truncated: true, returned: 1234, available: "many" }, "Showing 1234 of many datasets."],
    [{ truncated: true, returned: { deep: [1] } }, "Showing — of — datasets."],
    [{ truncated: false, returned: 50, available: 72 }, undefined],
  ])("truncation of %o", (meta, note) => {
    expect(truncationNote(list([], meta))).toBe(note);
  });
});
