import type { CabinetState } from "../lib/cabinetState";
import { type Connection, isLocal } from "../lib/connections";
import type { PageId } from "../lib/frame";

// Until the remaining pages are built, the frame shows them by their id and leads to the others.
interface PageViewProps {
  page: PageId;
  connections: readonly Connection[];
  open: (page: PageId) => void;
  openDetail: (connection: Connection) => void;
  openConnectionForm: (cloud?: boolean) => void;
  useThisPc: (target?: PageId) => void;
  localState: CabinetState | undefined;
}

export function PageView(props: PageViewProps) {
  const { page } = props;
  const hasLocal = props.connections.some(isLocal);
  return (
    <section class="page-index">
      <div class="page-heading">
        <p class="eyebrow">PAGE</p>
        <h1>{page}</h1>
      </div>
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
      </nav>
    </section>
  );
}
