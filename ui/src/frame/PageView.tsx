import type { CabinetState } from "../lib/cabinetState";
import { type Connection, hostOf, isLocal } from "../lib/connections";
import type { PageId } from "../lib/frame";
import { member, objectOf, textOf } from "../lib/replies";

// Until the pages themselves are built, the frame shows the page on screen by its id and leads to
// the others: each page id, each saved connection's cabinet page and its Tabulets.
interface PageViewProps {
  page: PageId;
  connections: readonly Connection[];
  states: Readonly<Record<string, CabinetState>>;
  detail: Connection | undefined;
  shownBox: Record<string, unknown> | undefined;
  editing: Connection | undefined;
  formCloud: boolean;
  open: (page: PageId) => void;
  openDetail: (connection: Connection) => void;
  openBox: (connection: Connection, record: Record<string, unknown>) => void;
  edit: (connection: Connection) => void;
  openConnectionForm: (cloud?: boolean) => void;
  useThisPc: (target?: PageId) => void;
  choose: (connection: Connection) => void;
  forget: (connection: Connection) => void;
  // Handed to the connection form, which arrives with its own page.
  save: (record: Connection) => void;
  agents: readonly unknown[];
  agentsBusy: boolean;
  scanAgents: () => void;
  localState: CabinetState | undefined;
}

export function PageView(props: PageViewProps) {
  const { page, detail } = props;
  const state = detail ? props.states[detail.id] : undefined;
  const tabulets = (state?.boxes?.data ?? []).flatMap((record) => { const object = objectOf(record); return object ? [object] : []; });
  const hasLocal = props.connections.some(isLocal);
  return (
    <section class="page-index">
      <div class="page-heading">
        <p class="eyebrow">PAGE</p>
        <h1>{page}</h1>
        {page === "cabinet" && detail && (
          <p class="endpoint">
            {detail.name} · {hostOf(detail.endpoint)}
          </p>
        )}
        {page === "box" && props.shownBox && <p>{textOf(props.shownBox.name) ?? "—"}</p>}
        {page === "connect" && <p>{props.editing ? props.editing.name : props.formCloud ? "New cloud connection" : "New connection"}</p>}
      </div>
      {page === "cabinet" && state?.snapshot.error && <div class="error">{state.snapshot.error}</div>}
      {page === "agents" && <p class="quiet">{props.agentsBusy ? "Reading…" : `${props.agents.length} agents`}</p>}
      {page === "settings" && !hasLocal && props.localState?.snapshot.error && (
        <div class="notice">{props.localState.snapshot.error}</div>
      )}
      {page === "cabinet" && state?.boxError && <div class="error">{state.boxError}</div>}
      <nav class="page-links" aria-label="Pages">
        {(["home", "cabinets", "addons", "agents", "settings"] as const).map((id) => (
          <button key={id} type="button" class="soft-button" onClick={() => props.open(id)}>
            {id}
          </button>
        ))}
        <button type="button" class="soft-button" onClick={() => props.openConnectionForm(false)}>
          connect
        </button>
        {props.connections.map((connection) => (
          <button key={connection.id} type="button" class="soft-button" onClick={() => props.openDetail(connection)}>
            cabinet · {connection.name}
          </button>
        ))}
        {page === "cabinet" && detail && (
          <>
            <button type="button" class="soft-button" onClick={() => props.choose(detail)}>
              Use this cabinet
            </button>
            <button type="button" class="soft-button" onClick={() => props.edit(detail)}>
              connect · {detail.name}
            </button>
            <button type="button" class="soft-button" onClick={() => props.forget(detail)}>
              Forget
            </button>
          </>
        )}
        {(page === "home" || page === "settings") && !hasLocal && (
          <button type="button" class="soft-button" onClick={() => props.useThisPc(page === "home" ? "cabinet" : "settings")}>
            Use this PC
          </button>
        )}
        {page === "agents" && (
          <button type="button" class="soft-button" disabled={props.agentsBusy} onClick={props.scanAgents}>
            Scan
          </button>
        )}
        {page === "cabinet" &&
          detail &&
          tabulets.map((record) => (
            <button key={String(record.name)} type="button" class="soft-button" onClick={() => props.openBox(detail, record)}>
              box · {textOf(member(record, "name")) ?? "—"}
            </button>
          ))}
      </nav>
    </section>
  );
}
