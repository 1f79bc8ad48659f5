import sparkles from "lucide-icon-node:sparkles";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";

import { Icon } from "../frame/Icon";
import { call } from "../lib/commands";
import type { Connection } from "../lib/connections";
import {
  choiceDisabled,
  currentChoice,
  deviceChoices,
  deviceHelp,
  installingDetail,
  isInstalling,
  jobError,
  modelText,
  pickInstalls,
  runningOn,
  SEARCH_ADDON_ID,
  searchButton,
  searchCase,
  searchStatusText,
} from "../lib/searchByMeaning";
import { emptySearchView, SearchPoller, type SearchView } from "../lib/searchPoller";

export const SEARCH_POLL_MS = 10_000;
export const SEARCH_INSTALL_POLL_MS = 1_200;

interface SearchByMeaningSettingsProps {
  connection: Connection;
  changed: () => void;
}

export function SearchByMeaningSettings({ connection, changed }: SearchByMeaningSettingsProps) {
  const [view, setView] = useState<SearchView>(emptySearchView);
  const [picked, setPicked] = useState<string | undefined>(undefined);
  const connectionRef = useRef(connection);
  connectionRef.current = connection;
  const changedRef = useRef(changed);
  changedRef.current = changed;

  const poller = useMemo(() => {
    const args = (action: string, addon: string | null, device: string | null) => {
      const { id, endpoint } = connectionRef.current;
      return { id, endpoint, action, addon, device };
    };
    return new SearchPoller(
      {
        list: () => call("cabinet_addons", args("list", null, null)),
        act: (action, device) => call("cabinet_addons", args(action, SEARCH_ADDON_ID, device)),
      },
      { show: setView, changed: () => changedRef.current() },
    );
  }, []);

  const { id, endpoint } = connection;
  // Opened before the section can take a click, so that none is lost or sent to the connection left.
  useLayoutEffect(() => {
    setPicked(undefined);
    poller.start();
    return () => poller.stop();
  }, [id, endpoint, poller]);

  useEffect(() => {
    void poller.read();
  }, [id, endpoint, poller]);

  const { record, error, busy } = view;
  const installing = isInstalling(record);
  useEffect(() => {
    const timer = window.setInterval(() => poller.read(), installing ? SEARCH_INSTALL_POLL_MS : SEARCH_POLL_MS);
    return () => window.clearInterval(timer);
  }, [id, endpoint, installing, poller]);

  const choice = currentChoice(record, picked);
  const pick = (device: string) => {
    setPicked(device);
    const install = pickInstalls(record, device);
    if (install) {
      poller.act("install", install);
    }
  };

  const shown = searchCase(record);
  const button = searchButton(record, busy);
  const help = deviceHelp(record, choice);
  const failure = jobError(record);
  return (
    <section class="settings-section" id="search-by-meaning">
      <h2 class="section-title">
        <Icon node={sparkles} size={15} />
        Search by meaning
      </h2>
      {shown === "checking" && <p class="section-help">{error || "Checking…"}</p>}
      {shown === "unsupported" && <p class="section-help">Not available for this computer.</p>}
      {shown === "controls" && (
        <>
          <div class="detail-surface">
            {[
              ["Status", searchStatusText(record)],
              ["Model", modelText(record)],
              ["Running on", runningOn(record)],
            ].map(([label, value]) => (
              <div class="detail-line" key={label}>
                <span>{label}</span>
                <strong>{value}</strong>
              </div>
            ))}
          </div>
          <p class="field-label">Run it on</p>
          {/* Buttons, not a roving radio group: each choice is a Tab stop and arrows do nothing,
              since a pick can start a reinstall. */}
          <div class="segmented" role="radiogroup" aria-label="Search by meaning device">
            {deviceChoices.map((entry) => {
              const selected = entry.id === choice;
              return (
                <button
                  key={entry.id}
                  type="button"
                  role="radio"
                  aria-checked={selected}
                  class={selected ? "is-selected" : undefined}
                  disabled={choiceDisabled(record, entry.id, busy)}
                  onClick={() => pick(entry.id)}
                >
                  {entry.label}
                </button>
              );
            })}
          </div>
          {help && <p class="section-help">{help}</p>}
          {installing && (
            <p class="section-help" role="status">
              {installingDetail(record)}
            </p>
          )}
          {failure && <p class="error">{failure}</p>}
          {button && (
            <button
              type="button"
              class={button.soft ? "soft-button full-button" : "primary-button"}
              disabled={busy}
              onClick={() => poller.act(button.action, button.action === "install" ? choice : null)}
            >
              {button.text}
            </button>
          )}
        </>
      )}
      {record && error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
