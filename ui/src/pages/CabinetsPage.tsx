import { ChevronRight, Cloud, Database, FolderArchive, Plus } from "lucide-preact";

import { groupNote, rowDetail, statusLight, tabuletEnabled, tabuletRowLine, truncationNote } from "../lib/cabinetLines";
import type { CabinetState } from "../lib/cabinetState";
import type { Connection, ConnectionKind } from "../lib/connections";
import { MISSING } from "../lib/format";
import { member, objectOf, textOf } from "../lib/replies";

interface CabinetsPageProps {
  connections: readonly Connection[];
  states: Readonly<Record<string, CabinetState>>;
  activeId: string;
  detail: (connection: Connection) => void;
  box: (connection: Connection, record: Record<string, unknown>) => void;
  add: (cloud: boolean) => void;
}

const KindIcon = ({ kind, size }: { kind: ConnectionKind; size: number }) =>
  kind === "cloud" ? <Cloud size={size} aria-hidden="true" /> : <FolderArchive size={size} aria-hidden="true" />;

function ConnectionRow({ connection, state, selected, open }: { connection: Connection; state: CabinetState | undefined; selected: boolean; open: () => void }) {
  const light = statusLight(state?.snapshot);
  return (
    <button type="button" class="cabinet-row" onClick={open}>
      <span class={`cabinet-symbol ${connection.kind}`}>
        <KindIcon kind={connection.kind} size={19} />
      </span>
      <span class="cabinet-copy">
        <strong>{connection.name}</strong>
        <small>{rowDetail(connection, selected)}</small>
      </span>
      <span class={light.className} role="img" aria-label={light.tooltip} title={light.tooltip} />
      <ChevronRight size={14} aria-hidden="true" />
    </button>
  );
}

function TabuletGroup({ connection, state, open }: { connection: Connection; state: CabinetState | undefined; open: (record: Record<string, unknown>) => void }) {
  const records = (state?.boxes?.data ?? []).flatMap((record) => {
    const object = objectOf(record);
    return object ? [object] : [];
  });
  const note = groupNote(state);
  const truncation = truncationNote(state?.boxes);
  return (
    <div class="box-group">
      <p class="box-source">{connection.name}</p>
      {records.map((record, index) => (
        <button type="button" class="cabinet-row" key={index} onClick={() => open(record)}>
          <span class="cabinet-symbol tabulet">
            <Database size={19} aria-hidden="true" />
          </span>
          <span class="cabinet-copy">
            <strong>{textOf(member(record, "name")) ?? MISSING}</strong>
            <small>{tabuletRowLine(record)}</small>
          </span>
          <ChevronRight size={14} aria-hidden="true" />
        </button>
      ))}
      {note && <p class={note.kind === "error" ? "error" : "empty-note"}>{note.text}</p>}
      {truncation && <p class="empty-note">{truncation}</p>}
    </div>
  );
}

export function CabinetsPage(props: CabinetsPageProps) {
  const { connections, states } = props;
  const sections: { kind: ConnectionKind; title: string }[] = [{ kind: "memory", title: "Document memory" }];
  if (connections.some((connection) => connection.kind === "cloud")) {
    sections.push({ kind: "cloud", title: "Palvane Cloud" });
  }
  const withTabulets = connections.filter((connection) => tabuletEnabled(states[connection.id]));
  return (
    <>
      <div class="page-heading">
        <p class="eyebrow">YOUR DATA, WHERE YOU CHOOSE</p>
        <h1>Cabinets</h1>
        <p>On this PC or across your network.</p>
      </div>
      {sections.map(({ kind, title }) => (
        <section class="cabinet-section" key={kind}>
          <h2 class="section-title">
            <KindIcon kind={kind} size={15} />
            {title}
          </h2>
          {connections
            .filter((connection) => connection.kind === kind)
            .map((connection) => (
              <ConnectionRow
                key={connection.id}
                connection={connection}
                state={states[connection.id]}
                selected={connection.id === props.activeId}
                open={() => props.detail(connection)}
              />
            ))}
          {kind === "memory" && (
            <button type="button" class="add-row" onClick={() => props.add(false)}>
              <Plus size={14} aria-hidden="true" />
              Connect another cabinet
            </button>
          )}
        </section>
      ))}
      {withTabulets.length > 0 && (
        <section class="cabinet-section">
          <h2 class="section-title">
            <Database size={15} aria-hidden="true" />
            Tabulets
            <span class="section-tag">ADD-ON</span>
          </h2>
          <p class="section-help">Structured datasets from cabinets where Tabulet is enabled.</p>
          {withTabulets.map((connection) => (
            <TabuletGroup key={connection.id} connection={connection} state={states[connection.id]} open={(record) => props.box(connection, record)} />
          ))}
        </section>
      )}
    </>
  );
}
