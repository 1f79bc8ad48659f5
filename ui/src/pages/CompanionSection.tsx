import arrowUp from "lucide-icon-node:arrow-up";

import { Icon } from "../frame/Icon";
import { companionButton, companionDetail, companionNotes } from "../lib/companionUpdate";
import type { CompanionUpdate } from "./useCompanionUpdate";

export function CompanionSection({ update, action, error, check, apply }: CompanionUpdate) {
  const button = companionButton(update, action);
  const notes = companionNotes(update);
  const detail = companionDetail(update);
  return (
    <section id="companion" class="settings-section companion-update">
      {button.kind === "update" ? (
        <button type="button" class="primary-button" disabled={button.disabled} onClick={() => void apply()}>
          <Icon node={arrowUp} size={13} />
          {button.text}
        </button>
      ) : (
        <button type="button" class="text-button" disabled={button.disabled} onClick={() => void check()}>
          {button.text}
        </button>
      )}
      {notes && <p class="section-help">{notes}</p>}
      {detail && <p class="section-help">{detail}</p>}
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
