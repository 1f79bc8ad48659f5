import check from "lucide-icon-node:check";
import externalLink from "lucide-icon-node:external-link";

import { Icon } from "../frame/Icon";
import { cabinetLines } from "../lib/cabinetLines";
import type { CabinetState } from "../lib/cabinetState";
import type { Connection } from "../lib/connections";
import { openConsole } from "../lib/console";
import { errorText } from "../lib/errors";
import { member, textOf } from "../lib/replies";

interface CabinetPageProps {
  connection: Connection;
  state: CabinetState | undefined;
  active: boolean;
  choose: () => void;
  edit: () => void;
  forget: () => void;
  report: (text: string) => void;
}

export function CabinetPage({ connection, state, active, choose, edit, forget, report }: CabinetPageProps) {
  const cloud = connection.kind === "cloud";
  const failure = textOf(state?.snapshot.error);
  const location = textOf(member(state?.snapshot.health, "storage", "location"));
  const open = (account: boolean) => openConsole(connection, account).catch((rejection: unknown) => report(errorText(rejection)));
  return (
    <>
      <div class="page-heading">
        <p class="eyebrow">{cloud ? "PALVANE CLOUD" : "DOCUMENT CABINET"}</p>
        <h1>{connection.name}</h1>
        <p class="endpoint">{connection.endpoint}</p>
      </div>
      <div class="detail-surface">
        {cabinetLines(connection, state).map((line) => (
          <div class="detail-line" key={line.label}>
            <span>{line.label}</span>
            <strong>{line.value}</strong>
          </div>
        ))}
      </div>
      {failure && <p class="error">{failure}</p>}
      {location && <p class="location">{location}</p>}
      {active ? (
        <button type="button" class="primary-button" disabled>
          <Icon node={check} size={15} /> Current cabinet
        </button>
      ) : (
        <button type="button" class="primary-button" onClick={choose}>
          Use this cabinet
        </button>
      )}
      <div class="button-pair">
        <button type="button" class="soft-button" onClick={edit}>
          Edit connection
        </button>
        <button type="button" class="soft-button" onClick={() => open(false)}>
          Open Console <Icon node={externalLink} size={12} />
        </button>
      </div>
      {cloud && (
        <button type="button" class="text-button" onClick={() => open(true)}>
          Cloud account & tokens <Icon node={externalLink} size={12} />
        </button>
      )}
      <p class="quiet">Selecting a cabinet changes this Companion’s connection. Your agents keep their own settings.</p>
      <details class="disconnect">
        <summary>Disconnect this cabinet</summary>
        <p>Remove this connection and its saved credential from the Companion. The cabinet and its data stay on the server.</p>
        <button type="button" class="soft-button" onClick={forget}>
          Disconnect
        </button>
      </details>
    </>
  );
}
