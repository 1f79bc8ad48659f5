import { describe, expect, it } from "vitest";

import { agentBadge, agentDetails, agentTarget, setupCommand } from "../src/lib/agentLines";
import { formatDateTime } from "../src/lib/format";
import { isStale, lastError, schemaTables, tabuletLines } from "../src/lib/tabuletLines";

const builtAt = Date.UTC(2026, 0, 5, 9, 30);
const lines = (record: unknown) => Object.fromEntries(tabuletLines(record).map(({ label, value }) => [label, value]));

describe("tabuletLines", () => {
  it.each([
    ["no index", { state: "ready", items: { files: 14 } }, { State: "ready", Items: "14", "Indexed rows": "—", "Last indexed": "Not indexed" }],
    [
      "building, with an index in milliseconds",
      { state: "ready", building: true, items: { files: 3 }, index: { rows: 1234, builtAt } },
      { State: "Updating index", Items: "3", "Indexed rows": (1234).toLocaleString(), "Last indexed": new Date(builtAt).toLocaleString() },
    ],
    [
      "an index with ISO text",
      { state: "stale", items: { files: 0 }, index: { rows: 0, builtAt: "2026-01-05T09:30:00.000Z" } },
      { State: "stale", Items: "0", "Indexed rows": "0", "Last indexed": new Date(builtAt).toLocaleString() },
    ],
    [
      "members of the wrong type",
      { state: { deep: 1 }, items: "many", index: { rows: "x", builtAt: "soon" } },
      { State: "—", Items: "—", "Indexed rows": "—", "Last indexed": "—" },
    ],
    ["an index that is null", { state: "ready", items: { files: [1] }, index: null }, { State: "ready", Items: "—", "Indexed rows": "—", "Last indexed": "Not indexed" }],
  ])("%s", (_, record, expected) => {
    expect(lines(record)).toEqual(expected);
  });

  it("keeps the four lines in their order", () => {
    expect(tabuletLines({}).map((line) => line.label)).toEqual(["State", "Items", "Indexed rows", "Last indexed"]);
  });

  it("shows Last indexed in the default locale format, with no options", () => {
    expect(formatDateTime(new Date(builtAt))).toBe(new Date(builtAt).toLocaleString());
  });
});

describe("the stale notice and the record's error", () => {
  it.each([
    ["the record's state", { state: "stale" }, undefined, true],
    ["the schema only", { state: "ready" }, { data: { tables: [], stale: true } }, true],
    ["neither", { state: "ready" }, { data: { tables: [], stale: false } }, false],
    ["a state that only contains the word", { state: "stale-ish" }, undefined, false],
  ])("%s", (_, record, schema, stale) => {
    expect(isStale(record, schema)).toBe(stale);
  });

  it.each([
    [{ lastError: "Row 3 has no date." }, "Row 3 has no date."],
    [{ lastError: "" }, undefined],
    [{ lastError: null }, undefined],
    [{ lastError: { deep: 1 } }, undefined],
  ])("lastError %j", (record, expected) => {
    expect(lastError(record)).toBe(expected);
  });
});

describe("schemaTables", () => {
  it("keeps the order received, counts with digit grouping and shows columns with their types", () => {
    const schema = {
      data: {
        tables: [
          { name: "invoices", rows: 1234, columns: [{ name: "number", type: "TEXT" }, { name: "total", type: "REAL" }] },
          { name: "customers", rows: 20, columns: [] },
        ],
      },
    };
    expect(schemaTables(schema)).toEqual([
      { name: "invoices", rows: `${(1234).toLocaleString()} rows`, columns: [{ name: "number", type: "TEXT" }, { name: "total", type: "REAL" }] },
      { name: "customers", rows: "20 rows", columns: [] },
    ]);
  });

  it("reads tables and columns of the wrong type without failing", () => {
    const schema = { data: { tables: [{ name: ["x"], rows: "many", columns: "all" }, 7, { name: "t", columns: [null, { name: 1, type: { deep: 1 } }] }] } };
    expect(schemaTables(schema)).toEqual([
      { name: "—", rows: "— rows", columns: [] },
      { name: "—", rows: "— rows", columns: [] },
      { name: "t", rows: "— rows", columns: [{ name: "—", type: "—" }, { name: "—", type: "—" }] },
    ]);
  });
});

describe("agent badges and targets", () => {
  it.each([
    ["entries without instructions", { entries: 2, instructions: false, status: "Configured" }, "badge good", "MCP configured"],
    ["entries and instructions", { entries: 1, instructions: true, status: "Configured" }, "badge good", "MCP configured"],
    ["instructions only", { entries: 0, instructions: true, status: "Not configured" }, "badge good", "Instructions found"],
    ["neither", { entries: 0, instructions: false, status: "Not configured" }, "badge", "Not configured"],
    ["entries as text and instructions as text", { entries: "2", instructions: "true", status: "Unreadable" }, "badge", "Unreadable"],
    ["a status that is not text", { entries: 0, instructions: false, status: ["x"] }, "badge", "—"],
  ])("%s", (_, record, className, text) => {
    expect(agentBadge(record)).toEqual({ className, text });
  });

  it.each([
    ["Claude Code", "claude-code"],
    ["Codex", "codex"],
    ["Cursor", "cursor"],
    ["Claude Desktop", "generic"],
    ["codex", "generic"],
    ["constructor", "generic"],
  ])("%s → %s", (name, target) => {
    expect(agentTarget(name)).toBe(target);
  });

  it("gives the setup command by the record's name, generic for a name that is not text", () => {
    expect(setupCommand({ name: "Codex" })).toBe("palvane mcp install codex");
    expect(setupCommand({ name: 7 })).toBe("palvane mcp install generic");
  });
});

describe("agentDetails", () => {
  const record = {
    name: "Claude Code",
    status: "Configured",
    path: "/home/ann/.claude.json",
    entries: 1,
    note: "Palvane MCP entry found. Runtime connection and destination are not verified.",
    instructions: true,
    instruction_path: "/home/ann/.claude/CLAUDE.md",
    startup: "Reference found (not executed)",
    edits: "No Palvane reference found",
  };

  it("gives the note, the three checks, the path and the instruction file", () => {
    expect(agentDetails(record)).toEqual({
      note: record.note,
      checks: ["MCP: Configured", "Startup brief: Reference found (not executed)", "Edit hook: No Palvane reference found"],
      path: "/home/ann/.claude.json",
      instructions: { verdict: "Palvane mentioned; behavior not verified", path: "/home/ann/.claude/CLAUDE.md" },
    });
    expect(agentDetails({ ...record, instructions: false }).instructions?.verdict).toBe("No Palvane reference found");
  });

  it.each([[""], [undefined], [{ deep: 1 }]])("has no instruction file for an instruction_path of %j", (instructionPath) => {
    expect(agentDetails({ ...record, instruction_path: instructionPath }).instructions).toBeUndefined();
  });
});
