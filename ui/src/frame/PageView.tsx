import type { CabinetState } from "../lib/cabinetState";
import { type Connection, isLocal } from "../lib/connections";
import type { PageId } from "../lib/frame";
import { textOf } from "../lib/replies";
import { AddonsPage, type AddonsPageProps } from "../pages/AddonsPage";

// Until the remaining pages are built, the frame shows them by their id and leads to the others.
interface PageViewProps {
  page: PageId;
  connections: readonly Connection[];
  shownBox: Record<string, unknown> | undefined;
  open: (page: PageId) => void;
  openDetail: (connection: Connection) => void;
  openConnectionForm: (cloud?: boolean) => void;
  useThisPc: (target?: PageId) => void;
  agents: readonly unknown[];
  agentsBusy: boolean;
  scanAgents: () => void;
  localState: CabinetState | undefined;
  addons: AddonsPageProps;
}

export function PageView(props: PageViewProps) {
  const { page } = props;
  if (page === "addons") {
    return <AddonsPage {...props.addons} />;
  }
  const hasLocal = props.connections.some(isLocal);
  return (
    <section class="page-index">
      <div class="page-heading">
        <p class="eyebrow">PAGE</p>
        <h1>{page}</h1>
        {page === "box" && props.shownBox && <p>{textOf(props.shownBox.name) ?? "—"}</p>}
      </div>
      {page === "agents" && <p class="quiet">{props.agentsBusy ? "Reading…" : `${props.agents.length} agents`}</p>}
      {page === "settings" && !hasLocal && props.localState?.snapshot.error && (
        <div class="notice">{props.localState.snapshot.error}</div>
      )}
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
        {page === "settings" && !hasLocal && (
          <button type="button" class="soft-button" onClick={() => props.useThisPc("settings")}>
            Use this PC
          </button>
        )}
        {page === "agents" && (
          <button type="button" class="soft-button" disabled={props.agentsBusy} onClick={props.scanAgents}>
            Scan
          </button>
        )}
      </nav>
    </section>
  );
}
