import refreshCw from "lucide-icon-node:refresh-cw";
import { useState } from "preact/hooks";

import { Icon } from "../frame/Icon";
import { agentBadge, agentDetails, agentName, setupCommand } from "../lib/agentLines";
import { type JsonObject, objectOf } from "../lib/replies";

interface AgentsPageProps {
  agents: readonly unknown[];
  busy: boolean;
  scan: () => void;
}

function AgentDetails({ record }: { record: JsonObject }) {
  const details = agentDetails(record);
  return (
    <div class="agent-details">
      <p>{details.note}</p>
      <small class="agent-checks">
        {details.checks.map((line) => (
          <span key={line}>{line}</span>
        ))}
      </small>
      <code>{details.path}</code>
      {details.instructions && (
        <>
          <p>Instructions: {details.instructions.verdict}</p>
          <code>{details.instructions.path}</code>
        </>
      )}
      <p>Generate setup with the Palvane CLI:</p>
      <code>{setupCommand(record)}</code>
      <small>Prints configuration to merge into your agent settings. Set PALVANE_URL to your cabinet address.</small>
    </div>
  );
}

export function AgentsPage({ agents, busy, scan }: AgentsPageProps) {
  // By name, so that the agent stays open across a rescan that still reports it.
  const [openName, setOpenName] = useState<string | undefined>(undefined);
  const records = agents.flatMap((record) => {
    const object = objectOf(record);
    return object ? [object] : [];
  });
  return (
    <>
      <div class="page-heading">
        <p class="eyebrow">MEMORY, WHERE YOU WORK</p>
        <h1>Agents</h1>
        <p>Palvane setup on this PC.</p>
      </div>
      <div class="section-heading">
        <h2>User configuration</h2>
        <button type="button" class="icon" aria-label="Rescan agents" title="Rescan agents" disabled={busy} onClick={scan}>
          <Icon node={refreshCw} size={14} />
        </button>
      </div>
      <div class="agent-list">
        {records.map((record, index) => {
          const name = agentName(record);
          const open = name === openName;
          const badge = agentBadge(record);
          return (
            <div class="agent" key={index}>
              <button type="button" class="agent-heading" aria-expanded={open} onClick={() => setOpenName(open ? undefined : name)}>
                <strong>{name}</strong>
                <span class={badge.className}>{badge.text}</span>
              </button>
              {open && <AgentDetails record={record} />}
            </div>
          );
        })}
      </div>
      <p class="quiet">Configuration is not a live connection check. Your agents may use a different cabinet. Project settings are not scanned.</p>
    </>
  );
}
