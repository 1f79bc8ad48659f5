import arrowUp from "lucide-icon-node:arrow-up";
import externalLink from "lucide-icon-node:external-link";
import refreshCw from "lucide-icon-node:refresh-cw";
import settings from "lucide-icon-node:settings";

import type { CabinetSnapshot } from "../lib/cabinetState";
import type { Connection } from "../lib/connections";
import { type CoreUpdateStatus, updateBadgeShown, updateBadgeTexts } from "../lib/frame";
import { Icon } from "./Icon";

interface FooterProps {
  active: Connection | undefined;
  snapshot: CabinetSnapshot | undefined;
  coreUpdate: CoreUpdateStatus | undefined;
  refreshing: boolean;
  canRefresh: boolean;
  onCabinet: () => void;
  onUpdate: () => void;
  onRefresh: () => void;
  onConsole: () => void;
  onSettings: () => void;
}

export function Footer(props: FooterProps) {
  const { active, snapshot, coreUpdate } = props;
  const badge = coreUpdate && updateBadgeShown(coreUpdate) ? updateBadgeTexts(coreUpdate) : undefined;
  return (
    <footer class="companion-footer">
      <button type="button" class="footer-cabinet" title={active?.endpoint} onClick={props.onCabinet}>
        <span class={snapshot?.ok === true ? "status-pip ready" : "status-pip"} aria-hidden="true" />
        <span class="footer-name">{active ? active.name : "Connect a cabinet"}</span>
      </button>
      <div class="footer-actions">
        {badge && (
          <button type="button" class="update-badge" aria-label={badge.label} title={badge.tooltip} onClick={props.onUpdate}>
            <Icon node={arrowUp} size={12} strokeWidth={2.6} />
          </button>
        )}
        <button
          type="button"
          class="icon"
          aria-label="Refresh cabinets"
          title="Refresh cabinets"
          disabled={props.refreshing || !props.canRefresh}
          onClick={props.onRefresh}
        >
          <Icon node={refreshCw} size={14} />
        </button>
        {active && (
          <button type="button" class="icon" aria-label="Open Console" title="Open Console" onClick={props.onConsole}>
            <Icon node={externalLink} size={14} />
          </button>
        )}
        <button type="button" class="icon" aria-label="Settings" title="Settings" onClick={props.onSettings}>
          <Icon node={settings} size={14} />
        </button>
      </div>
    </footer>
  );
}
