import cpu from "lucide-icon-node:cpu";
import { useEffect, useState } from "preact/hooks";

import { Icon } from "../frame/Icon";
import type { CabinetSnapshot } from "../lib/cabinetState";
import { call } from "../lib/commands";
import { type Connection, isLocal } from "../lib/connections";
import { searchByMeaningStatus, searchFlag, summaryLines } from "../lib/homeSummary";
import { addonById, type Json, member } from "../lib/replies";

interface HomeStatusProps {
  connection: Connection;
  snapshot: CabinetSnapshot | undefined;
  openSetting: () => void;
}

const toneClass = { good: "is-good", warn: "is-warn" } as const;

export function HomeStatus({ connection, snapshot, openSetting }: HomeStatusProps) {
  const [info, setInfo] = useState<Json>(undefined);
  const health = snapshot?.health;
  const flag = searchFlag(health);
  const latency = snapshot?.latencyMs;

  // Only the newest fetch applies; one overtaken, or left behind with the page, is dropped.
  useEffect(() => {
    setInfo(undefined);
    if (!flag) {
      return undefined;
    }
    let current = true;
    call("cabinet_addons", { id: connection.id, endpoint: connection.endpoint, action: "list", addon: null, device: null }).then(
      (reply) => current && setInfo(member(addonById(reply, "embeddings"), "info")),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [connection.id, connection.endpoint, flag, latency]);

  if (!snapshot) {
    return (
      <div class="detail-surface home-status">
        <div class="detail-line">
          <span>{connection.name}</span>
          <strong>Checking…</strong>
        </div>
      </div>
    );
  }
  if (health === undefined || health === null) {
    return null;
  }
  const search = searchByMeaningStatus(health, info);
  const local = isLocal(connection);
  return (
    <>
      <div class="detail-surface home-status" role="group" aria-label={`${connection.name} health`}>
        {summaryLines(connection.name, health, info).map((line, index) => (
          <div class="detail-line" key={index}>
            <span>{line.label}</span>
            <strong class={line.tone ? toneClass[line.tone] : undefined}>{line.value}</strong>
          </div>
        ))}
      </div>
      {search.on && search.where === "cpu" && (
        <button type="button" class="notice cpu-notice" disabled={!local} onClick={local ? openSetting : undefined}>
          <Icon node={cpu} size={14} />
          <span>
            Search by meaning runs on the CPU here. It works, but it is slower and heavier on {local ? "this computer" : "that computer"}.
            {local ? (
              <>
                {" Change it under "}
                <strong>Settings › Search by meaning</strong>.
              </>
            ) : (
              " Change it in Companion on the computer that hosts this cabinet."
            )}
          </span>
        </button>
      )}
    </>
  );
}
