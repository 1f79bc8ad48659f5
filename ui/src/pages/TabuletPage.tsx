import refreshCw from "lucide-icon-node:refresh-cw";
import { useEffect, useRef, useState } from "preact/hooks";

import { Icon } from "../frame/Icon";
import { call } from "../lib/commands";
import { tabuletCall } from "../lib/cabinetState";
import type { Connection } from "../lib/connections";
import { errorText } from "../lib/errors";
import { checkSchema, dateKey, type Json, member, tabuletDescription, textOf } from "../lib/replies";
import { MISSING } from "../lib/format";
import { isBuilding, isStale, lastError, REBUILD_REQUESTED, schemaTables, STALE_NOTICE, tabuletLines } from "../lib/tabuletLines";

interface TabuletPageProps {
  connection: Connection;
  box: Record<string, unknown>;
  refresh: () => void;
}

export function TabuletPage({ connection, box, refresh }: TabuletPageProps) {
  const [schema, setSchema] = useState<Json>(undefined);
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  // Calls under way: a schema read started by a new builtAt may overlap one from the button.
  const [pending, setPending] = useState(0);
  const reads = useRef({ started: 0, applied: 0 });
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const name = textOf(box.name) ?? "";
  const builtAt = dateKey(member(box, "index", "builtAt"));
  const busy = pending > 0;

  // Only a reply newer than the newest applied one is shown, so the schema never moves backwards.
  const readSchema = async () => {
    const number = ++reads.current.started;
    setError("");
    setPending((count) => count + 1);
    let outcome: { schema: Json } | { error: string };
    try {
      const reply = await tabuletCall(call, connection, "schema", name);
      checkSchema(reply);
      outcome = { schema: reply };
    } catch (failure) {
      outcome = { error: errorText(failure) };
    }
    if (!mounted.current) {
      return;
    }
    if (number > reads.current.applied) {
      reads.current.applied = number;
      if ("schema" in outcome) {
        setSchema(outcome.schema);
      } else {
        setError(outcome.error);
      }
    }
    setPending((count) => count - 1);
  };

  const rebuild = async () => {
    setError("");
    setPending((count) => count + 1);
    try {
      await tabuletCall(call, connection, "rebuild", name);
      if (mounted.current) {
        setNotice(REBUILD_REQUESTED);
        refresh();
      }
    } catch (failure) {
      if (mounted.current) {
        setError(errorText(failure));
      }
    }
    if (mounted.current) {
      setPending((count) => count - 1);
    }
  };

  useEffect(() => {
    readSchema();
  }, [connection.id, name, builtAt]);

  return (
    <>
      <div class="page-heading">
        <p class="eyebrow">TABULET · {connection.name}</p>
        <h1>{textOf(box.name) ?? MISSING}</h1>
        <p>{tabuletDescription(box)}</p>
      </div>
      <div class="detail-surface">
        {tabuletLines(box).map((line) => (
          <div class="detail-line" key={line.label}>
            <span>{line.label}</span>
            <strong>{line.value}</strong>
          </div>
        ))}
      </div>
      {isStale(box, schema) && <p class="notice">{STALE_NOTICE}</p>}
      {lastError(box) && <p class="error">{lastError(box)}</p>}
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
      {notice && (
        <p class="notice" role="status">
          {notice}
        </p>
      )}
      <div class="section-heading tables-heading">
        <h2>Tables</h2>
        <button type="button" class="icon" aria-label="Refresh schema" title="Refresh schema" disabled={busy} onClick={readSchema}>
          <Icon node={refreshCw} size={14} />
        </button>
      </div>
      <div class="schema-tables">
        {schemaTables(schema).map((table, index) => (
          <details class="schema-table" key={index}>
            <summary>
              <span>{table.name}</span>
              <small>{table.rows}</small>
            </summary>
            {table.columns.map((column, at) => (
              <div class="column" key={at}>
                <span>{column.name}</span>
                <code>{column.type}</code>
              </div>
            ))}
          </details>
        ))}
      </div>
      {busy && schema === undefined && <p class="quiet">Reading schema…</p>}
      <button type="button" class="soft-button" disabled={busy || isBuilding(box)} onClick={rebuild}>
        Update index
      </button>
      <p class="quiet">Dataset queries stay with your agents and the full Console.</p>
    </>
  );
}
