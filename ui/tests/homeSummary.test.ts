import { describe, expect, it } from "vitest";

import type { CabinetState } from "../src/lib/cabinetState";
import type { Connection } from "../src/lib/connections";
import { agentsLine, cabinetsLine, searchByMeaningStatus, searchFlag, summaryLines } from "../src/lib/homeSummary";

describe("searchByMeaningStatus", () => {
  it.each([
    ["no embeddings member", { ok: true }, undefined, false, undefined, "Off · keyword search only"],
    ["provider none", { embeddings: { provider: "none", ok: true } }, undefined, false, undefined, "Off · keyword search only"],
    ["a provider beginning with none", { embeddings: { provider: "none-cpu", ok: true } }, undefined, false, undefined, "Off · keyword search only"],
    ["no provider anywhere", { embeddings: { ok: true } }, undefined, false, undefined, "Off · keyword search only"],
    ["provider only in the info, GPU in the detail", { embeddings: { ok: true, detail: "Running on CUDA GPU" } }, { provider: "local" }, true, "gpu", "On · graphics card"],
    ["no whole word: the device comes from the info", { embeddings: { provider: "local", ok: true, detail: "gpus ready" } }, { device: "cpu" }, true, "cpu", "On · CPU"],
    ["gpu is tested before cpu", { embeddings: { provider: "local", ok: true, detail: "cpu+gpu" } }, undefined, true, "gpu", "On · graphics card"],
    ["an underscore joins the word", { embeddings: { provider: "local", ok: true, detail: "cpu_fallback" } }, undefined, true, undefined, "On · loads on first search"],
    ["the device member first", { embeddings: { provider: "local", ok: true, device: "cpu", detail: "gpu" } }, undefined, true, "cpu", "On · CPU"],
    ["info without a graphics back end", { embeddings: { provider: "local", ok: true } }, { gpuBackend: "" }, true, "cpu", "On · CPU"],
    ["info choosing the CPU", { embeddings: { provider: "local", ok: true } }, { deviceSetting: "cpu", gpuBackend: "cuda" }, true, "cpu", "On · CPU"],
    ["info with a graphics back end, auto", { embeddings: { provider: "local", ok: true } }, { gpuBackend: "cuda" }, true, undefined, "On · loads on first search"],
    ["not ok", { embeddings: { provider: "local", ok: false, device: "cpu" } }, undefined, true, "cpu", "Needs attention"],
    ["ok absent", { embeddings: { provider: "local" } }, undefined, true, undefined, "Needs attention"],
    ["wrong types read as absent", { embeddings: { provider: 7, detail: ["gpu"], device: {}, ok: "yes" } }, { provider: "local" }, true, "cpu", "Needs attention"],
    ["embeddings not an object", { embeddings: "gpu" }, { provider: "local" }, false, undefined, "Off · keyword search only"],
  ])("%s", (_, health, info, on, where, label) => {
    expect(searchByMeaningStatus(health, info)).toEqual({ on, where, label });
  });

  it.each([
    [{ embeddings: { provider: "none" } }, false],
    [{ embeddings: { provider: "none-cpu" } }, true],
    [{ embeddings: {} }, true],
    [{ embeddings: null }, false],
    [{}, false],
  ])("fetches the add-on info for %o: %s", (health, flag) => {
    expect(searchFlag(health)).toBe(flag);
  });
});

describe("summaryLines", () => {
  const values = (health: unknown) => summaryLines("Desk", health).map(({ label, value, tone }) => [label, value, tone]);

  it("names a healthy cabinet with its storage adapter and its Tabulets", () => {
    expect(values({ ok: true, storage: { ok: true, adapter: "sqlite" }, tabulet: { enabled: true, ok: true, boxes: 1 } })).toEqual([
      ["Desk", "Healthy", "good"],
      ["Storage", "Ready · sqlite", undefined],
      ["Search by meaning", "Off · keyword search only", undefined],
      ["Tabulet", "On · 1 box", undefined],
    ]);
  });

  it.each([
    ["storage absent", {}, "Storage", "—", undefined],
    ["storage ok, empty adapter", { storage: { ok: true, adapter: "" } }, "Storage", "Ready", undefined],
    ["storage without ok", { storage: {} }, "Storage", "Needs attention", undefined],
    ["storage ok false", { storage: { ok: false } }, "Storage", "Needs attention", "warn"],
    ["Tabulet off", { tabulet: { enabled: false, ok: true } }, "Tabulet", "Off", undefined],
    ["Tabulet without boxes", { tabulet: { enabled: true, ok: true } }, "Tabulet", "On · 0 boxes", undefined],
    ["Tabulet with 1234 boxes", { tabulet: { enabled: true, ok: true, boxes: 1234 } }, "Tabulet", `On · ${(1234).toLocaleString()} boxes`, undefined],
    ["Tabulet enabled, not ok", { tabulet: { enabled: true } }, "Tabulet", "Needs attention", "warn"],
    ["search not ok", { embeddings: { provider: "x", ok: false } }, "Search by meaning", "Needs attention", "warn"],
    ["search ok absent", { embeddings: { provider: "x" } }, "Search by meaning", "Needs attention", undefined],
    ["not healthy", { ok: false }, "Desk", "Needs attention", "warn"],
  ])("%s", (_, health, label, value, tone) => {
    expect(values(health)).toContainEqual([label, value, tone]);
  });
});

describe("the home page's door and row lines", () => {
  const connection = (id: string): Connection => ({ id, name: id, endpoint: `http://10.0.0.${id.length}:7437`, kind: "memory" });
  const list = [connection("a"), connection("bb"), connection("ccc")];
  const state = (ok: boolean): CabinetState => ({ snapshot: { ok, latencyMs: 3, error: null } });

  it.each([
    ["refreshing, no state yet", {}, true, "Checking your connections…"],
    ["refreshing, one state in", { a: state(false) }, true, "0 of 3 available"],
    ["one of three answering", { a: state(false), bb: state(true), ccc: state(false) }, false, "1 of 3 available"],
    ["a state of an entry no longer saved", { gone: state(true) }, false, "0 of 3 available"],
  ])("Cabinets: %s", (_, states, refreshing, line) => {
    expect(cabinetsLine(list, states, refreshing)).toBe(line);
  });

  it.each([
    [[], false, "0 setup references"],
    [[{ entries: 2 }], false, "1 setup reference"],
    [[{ entries: 0, instructions: true }, { entries: 0, instructions: false }, { entries: "3" }], false, "1 setup reference"],
    [[{ entries: 1 }, { instructions: true }], false, "2 setup references"],
    [[{ entries: 1 }], true, "Checking…"],
  ])("Agents: %o busy %s", (agents, busy, line) => {
    expect(agentsLine(agents, busy)).toBe(line);
  });
});
