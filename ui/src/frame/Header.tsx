import cross from "lucide-icon-node:x";

import markUrl from "../assets/palvane-mark.png";
import type { CabinetSnapshot } from "../lib/cabinetState";
import { healthText, healthTooltip } from "../lib/frame";
import { Icon } from "./Icon";

interface HeaderProps {
  snapshot: CabinetSnapshot | undefined;
  lastChecked: string;
  onHome: () => void;
  onDismiss: () => void;
}

export function Header({ snapshot, lastChecked, onHome, onDismiss }: HeaderProps) {
  return (
    <header class="companion-header">
      <button type="button" class="brand" aria-label="Palvane home" onClick={onHome}>
        <img class="brand-mark" src={markUrl} alt="" aria-hidden="true" draggable={false} />
        <span class="brand-word">Palvane</span>
      </button>
      <div class="header-actions">
        <span class={snapshot?.ok === true ? "health is-ready" : "health"} title={healthTooltip(lastChecked)}>
          <span class="health-dot" aria-hidden="true" />
          {healthText(snapshot)}
        </span>
        <button type="button" class="icon" aria-label="Dismiss" title="Dismiss" onClick={onDismiss}>
          <Icon node={cross} size={15} />
        </button>
      </div>
    </header>
  );
}
