import check from "lucide-icon-node:check";
import circleStop from "lucide-icon-node:circle-stop";
import copy from "lucide-icon-node:copy";
import shieldCheck from "lucide-icon-node:shield-check";

import { Icon } from "../frame/Icon";
import { expiryHelp, sharedLines, sharingCase, shownAddress } from "../lib/sharing";
import type { Sharing } from "./useSharing";

interface SharingSectionProps extends Sharing {
  hasLocalConnection: boolean;
  addLocal: () => void;
}

export function SharingSection(props: SharingSectionProps) {
  const { sharing, busy, copied, error } = props;
  const shown = sharingCase(props.hasLocalConnection, sharing);
  const stop = (
    <button type="button" class="soft-button danger full-button" disabled={busy} onClick={props.stop}>
      <Icon node={circleStop} size={12} />
      Stop network sharing
    </button>
  );
  return (
    <section class="settings-section">
      <h2 class="section-title">
        <Icon node={shieldCheck} size={15} />
        Share this cabinet
      </h2>
      {shown === "connect" && (
        <>
          <p class="section-help">Palvane Core is not connected on this computer. Connecting does not install or create a cabinet.</p>
          <button type="button" class="soft-button full-button" onClick={props.addLocal}>
            Use existing Palvane on this PC
          </button>
        </>
      )}
      {shown === "pairing" && (
        <>
          <div class="share-code" role="group" aria-label={`Pairing code ${sharing.code}`}>
            <small class="share-code-label">PAIRING CODE</small>
            <strong class="share-code-value">{sharing.code}</strong>
          </div>
          <p class="share-address">{shownAddress(sharing)}</p>
          <p class="section-help">{expiryHelp(sharing)}</p>
          <button type="button" class="soft-button full-button" onClick={props.copyInvite}>
            {copied ? <Icon node={check} size={12} /> : <Icon node={copy} size={12} />}
            {copied ? "Copied" : "Copy invite"}
          </button>
          {stop}
        </>
      )}
      {shown === "shared" && (
        <>
          {sharedLines(sharing).map((line) => (
            <div class="detail-line" key={line.label}>
              <span>{line.label}</span>
              <strong>{line.value}</strong>
            </div>
          ))}
          <p class="share-address">{shownAddress(sharing)}</p>
          <button type="button" class="soft-button full-button" disabled={busy} onClick={props.start}>
            {busy ? "Opening…" : "Allow another computer"}
          </button>
          {stop}
        </>
      )}
      {shown === "share" && (
        <button type="button" class="primary-button" disabled={busy} onClick={props.start}>
          {busy ? "Sharing…" : "Share this cabinet"}
        </button>
      )}
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
