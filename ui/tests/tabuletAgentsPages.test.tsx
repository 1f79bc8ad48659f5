import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Connection } from "../src/lib/connections";
import { AgentsPage } from "../src/pages/AgentsPage";
import { TabuletPage } from "../src/pages/TabuletPage";
import { deferred } from "./support/deferred";
import { FakeShell } from "./support/fakeShell";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
  window.__PALVANE__ = { invoke: shell.invoke };
});

afterEach(() => {
  cleanup();
  delete window.__PALVANE__;
});

const desk: Connection = { id: "d1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory", authenticated: false };
const builtAt = "2026-01-05T09:30:00.000Z";
const invoices = { name: "invoices", description: "Invoices by month.", state: "ready", building: false, items: { files: 14 }, index: { rows: 320, builtAt } };
const schemaOf = (...names: string[]) => ({
  data: { tables: names.map((name) => ({ name, rows: 1234, columns: [{ name: "number", type: "TEXT" }] })), stale: false },
});
const tableNames = () => [...document.querySelectorAll("details.schema-table summary span")].map((name) => name.textContent);

// Each schema read waits for the test to answer it.
function pendingSchemas() {
  const replies: ReturnType<typeof deferred<unknown>>[] = [];
  shell.answers.set("cabinet_tabulet", (args) => {
    if (args.action !== "schema") {
      return null;
    }
    const reply = deferred<unknown>();
    replies.push(reply);
    return reply.promise;
  });
  return replies;
}

describe("TabuletPage", () => {
  it("reads the schema at mount and shows every element in order", async () => {
    shell.answers.set("cabinet_tabulet", () => schemaOf("invoices", "customers"));
    const { container } = render(<TabuletPage connection={desk} box={{ ...invoices, lastError: "Row 3 has no date.", state: "stale" }} refresh={() => undefined} />);
    expect(screen.getByText("Reading schema…")).toBeTruthy();
    await waitFor(() => expect(tableNames()).toEqual(["invoices", "customers"]));
    expect(screen.queryByText("Reading schema…")).toBeNull();
    expect(shell.callsOf("cabinet_tabulet")).toEqual([{ id: "d1", endpoint: "http://10.0.0.2:7437", action: "schema", name: "invoices" }]);
    expect([...container.children].map((element) => element.className || element.tagName)).toEqual([
      "page-heading",
      "detail-surface",
      "notice",
      "error",
      "section-heading tables-heading",
      "schema-tables",
      "soft-button",
      "quiet",
    ]);
    expect(container.querySelector(".eyebrow")!.textContent).toBe("TABULET · Desk");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("invoices");
    expect(container.querySelector(".page-heading > p:last-child")!.textContent).toBe("Invoices by month.");
    expect(container.querySelector(".notice")!.textContent).toBe("Source items have changed since the last index.");
    expect(container.querySelector(".error")!.textContent).toBe("Row 3 has no date.");
    const first = container.querySelector("details.schema-table") as HTMLDetailsElement;
    expect(first.open).toBe(false);
    expect(first.querySelector("summary small")!.textContent).toBe(`${(1234).toLocaleString()} rows`);
    expect([...first.querySelectorAll(".column")].map((column) => [column.querySelector("span")!.textContent, column.querySelector("code")!.textContent])).toEqual([["number", "TEXT"]]);
  });

  it("asks for a new index: the notice stays, the refresh starts, a building record disables the button, a new builtAt reads the schema again", async () => {
    const replies = pendingSchemas();
    const refresh = vi.fn();
    const { rerender } = render(<TabuletPage connection={desk} box={invoices} refresh={refresh} />);
    const update = screen.getByRole("button", { name: "Update index" });
    expect(update).toHaveProperty("disabled", true);
    replies[0]!.resolve(schemaOf("invoices"));
    await waitFor(() => expect(update).toHaveProperty("disabled", false));

    fireEvent.click(update);
    expect(update).toHaveProperty("disabled", true);
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Index update requested. Your cabinet will report its progress here."));
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(shell.callsOf("cabinet_tabulet")[1]).toEqual({ id: "d1", endpoint: "http://10.0.0.2:7437", action: "rebuild", name: "invoices" });

    rerender(<TabuletPage connection={desk} box={{ ...invoices, building: true }} refresh={refresh} />);
    expect(screen.getByText("Updating index")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Update index" })).toHaveProperty("disabled", true);
    expect(shell.callsOf("cabinet_tabulet")).toHaveLength(2);

    // The same moment in milliseconds is no change; a later one is.
    rerender(<TabuletPage connection={desk} box={{ ...invoices, index: { rows: 320, builtAt: Date.parse(builtAt) } }} refresh={refresh} />);
    expect(shell.callsOf("cabinet_tabulet")).toHaveLength(2);
    const later = "2026-01-06T10:00:00.000Z";
    rerender(<TabuletPage connection={desk} box={{ ...invoices, index: { rows: 400, builtAt: later } }} refresh={refresh} />);
    expect(shell.callsOf("cabinet_tabulet")).toHaveLength(3);
    replies[1]!.resolve(schemaOf("invoices", "lines"));
    await waitFor(() => expect(tableNames()).toEqual(["invoices", "lines"]));
    expect(screen.getByText(new Date(later).toLocaleString())).toBeTruthy();
    expect(screen.getByRole("status")).toBeTruthy();
  });

  it("drops a schema reply older than one already shown", async () => {
    const replies = pendingSchemas();
    const { rerender } = render(<TabuletPage connection={desk} box={invoices} refresh={() => undefined} />);
    rerender(<TabuletPage connection={desk} box={{ ...invoices, index: { rows: 1, builtAt: "2026-02-01T00:00:00Z" } }} refresh={() => undefined} />);
    expect(replies).toHaveLength(2);
    replies[1]!.resolve(schemaOf("newer"));
    await waitFor(() => expect(tableNames()).toEqual(["newer"]));
    replies[0]!.resolve(schemaOf("older"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(tableNames()).toEqual(["newer"]);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("button", { name: "Refresh schema" })).toHaveProperty("disabled", false);
  });

  it("keeps an earlier schema after a failure, and says a reply without tables is invalid", async () => {
    const answers: unknown[] = [schemaOf("invoices"), Promise.reject("The cabinet answered HTTP 500."), { data: { stale: true } }];
    answers.forEach((answer) => answer instanceof Promise && answer.catch(() => undefined));
    shell.answers.set("cabinet_tabulet", () => answers.shift());
    render(<TabuletPage connection={desk} box={invoices} refresh={() => undefined} />);
    await waitFor(() => expect(tableNames()).toEqual(["invoices"]));
    const again = screen.getByRole("button", { name: "Refresh schema" });
    fireEvent.click(again);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("The cabinet answered HTTP 500."));
    expect(tableNames()).toEqual(["invoices"]);
    fireEvent.click(again);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Invalid schema response."));
    expect(tableNames()).toEqual(["invoices"]);
    expect(screen.queryByText("Source items have changed since the last index.")).toBeNull();
  });

  it("without an earlier schema, a reply without tables lists none; a failed rebuild shows its text", async () => {
    shell.answers.set("cabinet_tabulet", (args) => {
      if (args.action === "rebuild") {
        throw "This Tabulet is already being rebuilt.";
      }
      return { data: {} };
    });
    render(<TabuletPage connection={desk} box={{ name: "team notes", description: "", state: "ready", items: { files: 3 } }} refresh={() => undefined} />);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Invalid schema response."));
    expect(tableNames()).toEqual([]);
    expect(screen.queryByText("Reading schema…")).toBeNull();
    expect(screen.getByText("Structured data for your agents.")).toBeTruthy();
    expect(screen.getByText("Not indexed")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Update index" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("This Tabulet is already being rebuilt."));
    expect(screen.queryByRole("status")).toBeNull();
  });
});

describe("AgentsPage", () => {
  const agent = (name: string, changes: Record<string, unknown> = {}) => ({
    name,
    status: "Not configured",
    path: `/home/ann/${name}.json`,
    entries: 0,
    note: `${name} note`,
    instructions: false,
    instruction_path: "",
    startup: "Not checked for this agent",
    edits: "Not checked for this agent",
    ...changes,
  });
  const report = [
    agent("Claude Code", { status: "Configured", entries: 1, instruction_path: "/home/ann/.claude/CLAUDE.md", instructions: true }),
    agent("Claude Desktop"),
    agent("Codex", { instruction_path: "/home/ann/.codex/AGENTS.md" }),
    agent("Cursor", { status: "Not found" }),
  ];
  const heading = (name: string) => screen.getByRole("button", { name: new RegExp(`^${name}`) });
  const details = () => [...document.querySelectorAll(".agent-details")];

  it("before the first scan: the headings and the closing note, no agents; Rescan disabled while busy", () => {
    const scan = vi.fn();
    const { container, rerender } = render(<AgentsPage agents={[]} busy scan={scan} />);
    expect(container.querySelector(".eyebrow")!.textContent).toBe("MEMORY, WHERE YOU WORK");
    expect(screen.getAllByRole("heading").map((element) => element.textContent)).toEqual(["Agents", "User configuration"]);
    expect(container.querySelectorAll(".agent")).toHaveLength(0);
    expect(screen.getByText(/^Configuration is not a live connection check\./)).toBeTruthy();
    const rescan = screen.getByRole("button", { name: "Rescan agents" });
    expect(rescan).toHaveProperty("disabled", true);
    rerender(<AgentsPage agents={[]} busy={false} scan={scan} />);
    fireEvent.click(rescan);
    expect(scan).toHaveBeenCalledTimes(1);
  });

  it("opens one agent at a time and keeps it open by name across a rescan", () => {
    const { rerender } = render(<AgentsPage agents={report} busy={false} scan={() => undefined} />);
    expect([...document.querySelectorAll(".agent-heading .badge")].map((badge) => [badge.className, badge.textContent])).toEqual([
      ["badge good", "MCP configured"],
      ["badge", "Not configured"],
      ["badge", "Not configured"],
      ["badge", "Not found"],
    ]);
    expect(details()).toHaveLength(0);
    fireEvent.click(heading("Claude Code"));
    expect(heading("Claude Code").getAttribute("aria-expanded")).toBe("true");
    const claude = within(details()[0] as HTMLElement);
    expect(claude.getByText("Instructions: Palvane mentioned; behavior not verified")).toBeTruthy();
    expect(claude.getByText("/home/ann/.claude/CLAUDE.md").tagName).toBe("CODE");
    expect(claude.getByText("palvane mcp install claude-code").tagName).toBe("CODE");

    fireEvent.click(heading("Codex"));
    expect(heading("Claude Code").getAttribute("aria-expanded")).toBe("false");
    expect(details()).toHaveLength(1);
    expect(details()[0]!.textContent).toContain("palvane mcp install codex");

    // A rescan in another order, with the record changed: Codex stays open, with its new values.
    rerender(<AgentsPage agents={[report[2]!, ...report.slice(0, 2)].map((record) => ({ ...record, note: `${record.name} rescanned` }))} busy={false} scan={() => undefined} />);
    expect(details()).toHaveLength(1);
    expect(details()[0]!.textContent).toContain("Codex rescanned");
    expect(heading("Codex").getAttribute("aria-expanded")).toBe("true");
    rerender(<AgentsPage agents={report.slice(0, 2)} busy={false} scan={() => undefined} />);
    expect(details()).toHaveLength(0);
    rerender(<AgentsPage agents={report} busy={false} scan={() => undefined} />);
    expect(details()[0]!.textContent).toContain("Codex note");

    fireEvent.click(heading("Codex"));
    expect(details()).toHaveLength(0);
    fireEvent.click(heading("Claude Desktop"));
    const desktop = details()[0]!;
    expect([...desktop.children].map((element) => element.textContent)).toEqual([
      "Claude Desktop note",
      "MCP: Not configuredStartup brief: Not checked for this agentEdit hook: Not checked for this agent",
      "/home/ann/Claude Desktop.json",
      "Generate setup with the Palvane CLI:",
      "palvane mcp install generic",
      "Prints configuration to merge into your agent settings. Set PALVANE_URL to your cabinet address.",
    ]);
  });

  it("shows records of the wrong type without failing", () => {
    render(<AgentsPage agents={[null, "x", { name: { deep: 1 }, entries: "2", status: 5 }]} busy={false} scan={() => undefined} />);
    expect(document.querySelectorAll(".agent")).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: /^—/ }));
    expect(details()[0]!.textContent).toContain("palvane mcp install generic");
  });
});
