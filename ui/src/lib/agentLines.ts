// The texts of the agents page, from the records of the agent setup report.
import { MISSING } from "./format";
import { type Json, member, numberOf, textOf } from "./replies";

export interface AgentBadge {
  className: string;
  text: string;
}

export function agentName(record: Json): string {
  return textOf(member(record, "name")) ?? MISSING;
}

function hasEntries(record: Json): boolean {
  return (numberOf(member(record, "entries")) ?? 0) !== 0;
}

function hasInstructions(record: Json): boolean {
  return member(record, "instructions") === true;
}

export function agentBadge(record: Json): AgentBadge {
  const good = hasEntries(record) || hasInstructions(record);
  const text = hasEntries(record)
    ? "MCP configured"
    : hasInstructions(record)
      ? "Instructions found"
      : (textOf(member(record, "status")) ?? MISSING);
  return { className: good ? "badge good" : "badge", text };
}

const TARGETS: Readonly<Record<string, string>> = { "Claude Code": "claude-code", Codex: "codex", Cursor: "cursor" };

// The agent's name as the command line knows it.
export function agentTarget(name: string): string {
  return Object.hasOwn(TARGETS, name) ? TARGETS[name]! : "generic";
}

export function setupCommand(record: Json): string {
  return `palvane mcp install ${agentTarget(agentName(record))}`;
}

export interface AgentDetails {
  note: string;
  checks: string[];
  path: string;
  // Only for an agent with an instruction file.
  instructions?: { verdict: string; path: string };
}

export function agentDetails(record: Json): AgentDetails {
  const text = (key: string) => textOf(member(record, key)) ?? MISSING;
  const instructionPath = textOf(member(record, "instruction_path"));
  return {
    note: text("note"),
    checks: [`MCP: ${text("status")}`, `Startup brief: ${text("startup")}`, `Edit hook: ${text("edits")}`],
    path: text("path"),
    instructions: instructionPath
      ? { verdict: hasInstructions(record) ? "Palvane mentioned; behavior not verified" : "No Palvane reference found", path: instructionPath }
      : undefined,
  };
}
