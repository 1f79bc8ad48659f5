import arrowUp from "lucide-icon-node:arrow-up";
import chevronRight from "lucide-icon-node:chevron-right";
import externalLink from "lucide-icon-node:external-link";
import puzzle from "lucide-icon-node:puzzle";
import server from "lucide-icon-node:server";
import { useState } from "preact/hooks";

import { Icon } from "../frame/Icon";
import { installDocsUrl } from "../lib/buildSettings";
import type { CabinetSnapshot } from "../lib/cabinetState";
import { call } from "../lib/commands";
import { type Connection, LOCAL_ENDPOINT } from "../lib/connections";
import {
  applyRejected,
  checkRejected,
  connectHelp,
  type CoreAction,
  coreAnswering,
  coreBadge,
  coreBody,
  coreButtons,
  managementLines,
  runningHelp,
  updateDetail,
  updateNotes,
} from "../lib/coreCard";
import type { CoreUpdateStatus } from "../lib/frame";
import { textOf } from "../lib/replies";
import { CompanionSection } from "./CompanionSection";
import { CoreInstall } from "./CoreInstall";
import { CoreUninstall } from "./CoreUninstall";
import { SearchByMeaningSettings } from "./SearchByMeaningSettings";
import { SharingSection } from "./SharingSection";
import { useCompanionUpdate } from "./useCompanionUpdate";
import { useSectionAtTop } from "./useSectionAtTop";
import { useSharing } from "./useSharing";

export interface SettingsPageProps {
  localConnection: Connection | undefined;
  localSnapshot: CabinetSnapshot | undefined;
  coreUpdate: CoreUpdateStatus | undefined;
  setCoreUpdate: (update: CoreUpdateStatus) => void;
  addLocal: () => void;
  openAddons: () => void;
  changed: () => void;
  // The id of the section to bring to the top; empty for none.
  focus: string;
}

export function SettingsPage(props: SettingsPageProps) {
  const { localConnection, localSnapshot, coreUpdate, setCoreUpdate, addLocal, changed, focus } = props;
  const [action, setAction] = useState<CoreAction>(undefined);
  const [notice, setNotice] = useState("");
  const sharing = useSharing(localConnection);
  const companion = useCompanionUpdate();

  useSectionAtTop(focus);
  const answering = coreAnswering(localSnapshot);
  const badge = coreBadge(localSnapshot);

  // After an install or an uninstall: the status is read again in the background, the cabinets at once.
  const afterChange = (result: string) => {
    setNotice(result);
    call("core_update_status", { endpoint: LOCAL_ENDPOINT }).then(setCoreUpdate, () => undefined);
    changed();
  };

  const check = async (connection: Connection) => {
    setAction("checking");
    try {
      setCoreUpdate(await call("core_update_check", { endpoint: connection.endpoint }));
    } catch (failure) {
      setCoreUpdate(checkRejected(failure));
    }
    setAction(undefined);
  };

  const update = async (connection: Connection, version: string) => {
    const previous = coreUpdate;
    setAction("applying");
    setNotice("");
    try {
      setCoreUpdate(await call("core_update_apply", { endpoint: connection.endpoint, version }));
    } catch (failure) {
      setCoreUpdate(applyRejected(previous, failure));
    }
    setAction(undefined);
    changed();
  };

  const body = coreBody(localConnection, localSnapshot, coreUpdate);
  const buttons = coreButtons(coreUpdate, action);
  const notes = coreUpdate && updateNotes(coreUpdate);

  return (
    <>
      <div class="page-heading">
        <p class="eyebrow">THIS COMPUTER</p>
        <h1>Settings</h1>
      </div>
      <section id="core" class={`settings-section core-card ${answering ? "is-ready" : "needs-core"}`}>
        <div class="core-head">
          <span class="cabinet-symbol">
            <Icon node={server} size={19} />
          </span>
          <div class="core-title">
            <h2>Palvane Core</h2>
            <small>The engine that stores your memory. Needed on the computer that holds your cabinet.</small>
          </div>
          <span class={badge.tone ? `badge ${badge.tone}` : "badge"}>{badge.label}</span>
        </div>
        {body === "install" && <CoreInstall installed={afterChange} />}
        {body === "manage" && localConnection && (
          <>
            <div class="core-lines">
              {managementLines(localSnapshot, coreUpdate).map((line) => (
                <div class="detail-line" key={line.label}>
                  <span>{line.label}</span>
                  <strong>{line.value}</strong>
                </div>
              ))}
            </div>
            {buttons.update && (
              <button
                type="button"
                class="primary-button"
                disabled={buttons.disabled}
                onClick={() => update(localConnection, textOf(coreUpdate?.latest) ?? "")}
              >
                {buttons.update}
              </button>
            )}
            <button
              type="button"
              class={buttons.check.primary ? "primary-button" : "soft-button full-button"}
              disabled={buttons.disabled}
              onClick={() => check(localConnection)}
            >
              {buttons.check.arrow && <Icon node={arrowUp} size={13} />}
              {buttons.check.text}
            </button>
            {coreUpdate && (
              <p class="section-help" role="status">
                {updateDetail(coreUpdate)}
              </p>
            )}
            {notes && <p class="section-help">{notes}</p>}
            <CoreUninstall removed={afterChange} />
          </>
        )}
        {body === "running" && localSnapshot && (
          <>
            <p class="section-help">{runningHelp(localSnapshot)}</p>
            <button type="button" class="primary-button" onClick={addLocal}>
              Use Palvane on this PC
            </button>
          </>
        )}
        {body === "install-then-connect" && (
          <>
            <CoreInstall
              installed={(result) => {
                afterChange(result);
                addLocal();
              }}
            />
            <button
              type="button"
              class="text-button"
              onClick={() => call("open_console", { endpoint: installDocsUrl }).catch(() => undefined)}
            >
              Other ways to install <Icon node={externalLink} size={11} />
            </button>
          </>
        )}
        {body === "connect" && (
          <>
            <p class="section-help">{connectHelp(localSnapshot)}</p>
            <button type="button" class="soft-button full-button" onClick={addLocal}>
              Connect to Palvane on this PC
            </button>
          </>
        )}
        {notice && (
          <p class="notice" role="status">
            {notice}
          </p>
        )}
      </section>
      {localConnection && answering && (
        <SearchByMeaningSettings connection={localConnection} changed={changed} />
      )}
      <section class="settings-section">
        <h2 class="section-title">
          <Icon node={puzzle} size={15} />
          Add-ons
        </h2>
        <button type="button" class="cabinet-row" onClick={props.openAddons}>
          <span class="cabinet-copy">
            <strong>Browse add-ons</strong>
            <small>Tabulet, search by meaning, and more</small>
          </span>
          <Icon node={chevronRight} size={14} />
        </button>
      </section>
      {(answering || !localConnection) && (
        <SharingSection {...sharing} hasLocalConnection={localConnection !== undefined} addLocal={addLocal} />
      )}
      <CompanionSection {...companion} />
    </>
  );
}
