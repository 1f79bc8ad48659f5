import database from "lucide-icon-node:database";
import puzzle from "lucide-icon-node:puzzle";
import refreshCw from "lucide-icon-node:refresh-cw";
import sparkles from "lucide-icon-node:sparkles";
import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";

import { Icon } from "../frame/Icon";
import { AddonPoller, type AddonsView, emptyAddonsView } from "../lib/addonPoller";
import { addonAction, addonBadge, addonCatalog, addonDetailLines, addonProgress, anyInstalling } from "../lib/addons";
import { call } from "../lib/commands";
import { type Connection, isLocal } from "../lib/connections";
import { MISSING } from "../lib/format";
import { type Json, member, objectOf, textOf } from "../lib/replies";

export const ADDONS_POLL_MS = 15_000;
export const ADDONS_INSTALL_POLL_MS = 1_200;

export interface AddonsPageProps {
  connection: Connection | undefined;
  changed: () => void;
  openDevice?: () => void;
}

function AddonIcon({ id }: { id: Json }) {
  return <Icon node={id === "tabulet" ? database : id === "embeddings" ? sparkles : puzzle} size={18} />;
}

interface CardFrameProps {
  id: Json;
  name: string;
  summary: string | undefined;
  badge: { label: string; tone: string | undefined };
  description: string | undefined;
  children?: ComponentChildren;
}

function CardFrame({ id, name, summary, badge, description, children }: CardFrameProps) {
  return (
    <section class="detail-surface addon">
      <div class="addon-head">
        <span class={id === "tabulet" ? "cabinet-symbol tabulet" : "cabinet-symbol"}>
          <AddonIcon id={id} />
        </span>
        <span class="addon-title">
          <strong>{name}</strong>
          {summary && <small>{summary}</small>}
        </span>
        <span class={badge.tone ? `badge ${badge.tone}` : "badge"}>{badge.label}</span>
      </div>
      {description && <p class="addon-description">{description}</p>}
      {children}
    </section>
  );
}

function Progress({ job }: { job: Json }) {
  const { percent, line } = addonProgress(job);
  return (
    <div class="addon-progress" role="status">
      <div class="progress-track">
        {percent === undefined ? <div class="progress-bar indeterminate" /> : <div class="progress-bar" style={{ width: `${percent}%` }} />}
      </div>
      <small>{line}</small>
    </div>
  );
}

interface CardProps {
  record: Record<string, unknown>;
  local: boolean;
  running: readonly string[];
  act: (action: "install" | "disable", id: string) => void;
  openDevice: (() => void) | undefined;
}

function AddonCard({ record, local, running, act, openDevice }: CardProps) {
  const id = textOf(record.id) ?? "";
  const state = record.state;
  const lines = addonDetailLines(record);
  const jobError = state === "error" ? textOf(member(record, "job", "error")) : undefined;
  const offered = local && record.supported === true;
  const ownRunning = id !== "" && running.includes(id);
  const action = offered ? addonAction(record, ownRunning) : undefined;
  return (
    <CardFrame
      id={record.id}
      name={textOf(record.name) ?? MISSING}
      summary={textOf(record.summary)}
      badge={addonBadge(state)}
      description={textOf(record.description)}
    >
      {lines.length > 0 && (
        <div class="addon-lines">
          {lines.map((line) => (
            <div class="detail-line" key={line.label}>
              <span>{line.label}</span>
              <strong>{line.value}</strong>
            </div>
          ))}
        </div>
      )}
      {state === "installing" && <Progress job={record.job} />}
      {jobError && <p class="error addon-error">{jobError}</p>}
      {action && (
        <div class="addon-actions">
          <button
            type="button"
            class={action.soft ? "soft-button full-button" : "primary-button"}
            disabled={ownRunning}
            onClick={() => act(action.action, id)}
          >
            {action.text}
          </button>
        </div>
      )}
      {record.id === "embeddings" && offered && openDevice && (
        <button type="button" class="text-button" onClick={openDevice}>
          Choose graphics card or CPU in Settings
        </button>
      )}
      {record.id === "tabulet" && state === "on" && (
        <p class="quiet addon-note">
          Add a box with <code>palvane addon add tabulet --box name=folder</code>. Boxes appear under Cabinets.
        </p>
      )}
    </CardFrame>
  );
}

export function AddonsPage({ connection, changed, openDevice }: AddonsPageProps) {
  const [view, setView] = useState<AddonsView>(emptyAddonsView);
  const connectionRef = useRef(connection);
  connectionRef.current = connection;
  const changedRef = useRef(changed);
  changedRef.current = changed;

  const poller = useMemo(() => {
    const args = (action: string, addon: string | null) => {
      const current = connectionRef.current!;
      return { id: current.id, endpoint: current.endpoint, action, addon, device: null };
    };
    return new AddonPoller(
      {
        list: () => call("cabinet_addons", args("list", null)),
        act: (action, id) => call("cabinet_addons", args(action, id)),
      },
      { show: setView, changed: () => changedRef.current() },
    );
  }, []);

  const id = connection?.id;
  // Opened before the page can take a click, so that a refresh right away is not lost.
  useLayoutEffect(() => {
    if (id === undefined) {
      return undefined;
    }
    poller.start();
    return () => poller.stop();
  }, [id, poller]);

  useEffect(() => {
    if (id !== undefined) {
      void poller.read();
    }
  }, [id, poller]);

  const installing = anyInstalling(view.list);
  useEffect(() => {
    if (id === undefined) {
      return undefined;
    }
    const timer = window.setInterval(() => poller.read(), installing ? ADDONS_INSTALL_POLL_MS : ADDONS_POLL_MS);
    return () => window.clearInterval(timer);
  }, [id, installing, poller]);

  const local = isLocal(connection);
  const records = (view.list ?? []).flatMap((record) => {
    const object = objectOf(record);
    return object ? [object] : [];
  });
  return (
    <>
      <div class="page-heading">
        <p class="eyebrow">OPTIONAL CAPABILITIES</p>
        <h1>Add-ons</h1>
        {connection ? (
          <p>
            For <strong>{connection.name}</strong>. Add-ons run on the computer that hosts the cabinet and download only when you install them.
          </p>
        ) : (
          <p>Add-ons extend Palvane Core. Install or connect Core to turn them on.</p>
        )}
      </div>
      {!connection &&
        addonCatalog.map((entry) => (
          <CardFrame
            key={entry.id}
            id={entry.id}
            name={entry.name}
            summary={entry.summary}
            badge={{ label: "Needs Core", tone: undefined }}
            description={entry.description}
          />
        ))}
      {connection && !local && (
        <p class="notice">This cabinet is hosted on another computer. You can see its add-ons here; install them from Companion on that computer.</p>
      )}
      {view.error && (
        <p class="error" role="alert">
          {view.error}
        </p>
      )}
      {connection && (
        <>
          <div class="section-heading addon-catalog">
            <h2>Catalog</h2>
            <button type="button" class="icon" aria-label="Refresh add-ons" onClick={() => poller.read()}>
              <Icon node={refreshCw} size={14} />
            </button>
          </div>
          {view.list === undefined && !view.error && <p class="empty-note">Checking add-ons…</p>}
          {records.map((record, index) => (
            <AddonCard
              key={index}
              record={record}
              local={local}
              running={view.running}
              act={(action, addon) => poller.act(action, addon)}
              openDevice={openDevice}
            />
          ))}
        </>
      )}
    </>
  );
}
