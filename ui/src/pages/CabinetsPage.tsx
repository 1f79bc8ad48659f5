import chevronRight from "lucide-icon-node:chevron-right";
import cloud from "lucide-icon-node:cloud";
import database from "lucide-icon-node:database";
import folderArchive from "lucide-icon-node:folder-archive";
import plus from "lucide-icon-node:plus";

import { Icon } from "../frame/Icon";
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
  <Icon node={kind === "cloud" ? cloud : folderArchive} size={size} />;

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
      <Icon node={chevronRight} size={14} />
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
            <Icon node={database} size={19} />
          </span>
          <span class="cabinet-copy">
            <strong>{textOf(member(record, "name")) ?? MISSING}</strong>
            <small>{tabuletRowLine(record)}</small>
          </span>
          <Icon node={chevronRight} size={14} />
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
              <Icon node={plus} size={14} />
              Connect another cabinet
            </button>
          )}
        </section>
      ))}
      {withTabulets.length > 0 && (
        <section class="cabinet-section">
          <h2 class="section-title">
            <Icon node={database} size={15} />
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
