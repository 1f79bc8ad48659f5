import arrowLeft from "lucide-icon-node:arrow-left";
import { useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from "preact/hooks";

import { Footer } from "./frame/Footer";
import { Header } from "./frame/Header";
import { Icon } from "./frame/Icon";
import { AddonsPage } from "./pages/AddonsPage";
import { AgentsPage } from "./pages/AgentsPage";
import { CabinetPage } from "./pages/CabinetPage";
import { CabinetsPage } from "./pages/CabinetsPage";
import { ConnectionForm } from "./pages/ConnectionForm";
import { HomePage } from "./pages/HomePage";
import { SettingsPage } from "./pages/SettingsPage";
import { TabuletPage } from "./pages/TabuletPage";
import { AgentScan } from "./lib/agentScan";
import { type CabinetState, loadCabinetState, loadLocalState } from "./lib/cabinetState";
import { call } from "./lib/commands";
import { type Connection, isLocal, LOCAL_ENDPOINT, onThisPc } from "./lib/connections";
import { openConsole } from "./lib/console";
import { errorText } from "./lib/errors";
import { formatClock } from "./lib/format";
import type { CoreUpdateStatus, PageId } from "./lib/frame";
import { currentBack, initialNavigation, navigate } from "./lib/navigation";
import { Refresher } from "./lib/refresh";
import { member, objectOf } from "./lib/replies";
import {
  clearSelection,
  loadConnections,
  saveConnections,
  saveSelection,
  setAsideUnreadable,
  storedActiveId,
} from "./lib/storage";
import { subscribe } from "./lib/subscription";
import { listen } from "./native";

export const REFRESH_INTERVAL_MS = 30_000;
export const CORE_UPDATE_INTERVAL_MS = 21_600_000;
export const LOCAL_UNAVAILABLE =
  "Palvane Core is not available on this computer. Install or start Core, then try again. ";

function store(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

// Storage that cannot be written (private mode, full) must not stop the page.
function withStore(action: (storage: Storage) => void): void {
  const storage = store();
  if (!storage) {
    return;
  }
  try {
    action(storage);
  } catch {
    // The list stays in memory for this run.
  }
}

export function App() {
  const [connections, setConnections] = useState<Connection[]>(() => {
    const storage = store();
    if (!storage) {
      return [];
    }
    withStore(setAsideUnreadable);
    return loadConnections(storage, () => crypto.randomUUID());
  });
  const [activeId, setActiveId] = useState(() => {
    const storage = store();
    return storage ? storedActiveId(storage) : "";
  });
  const [navigation, dispatch] = useReducer(navigate, initialNavigation);
  const { page, cabinetId, tabulet, editing, formCloud, settingsSection, error: pageError } = navigation;
  const [states, setStates] = useState<Record<string, CabinetState>>({});
  const [agents, setAgents] = useState<unknown[]>([]);
  const [agentsBusy, setAgentsBusy] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [lastChecked, setLastChecked] = useState("");
  const [localState, setLocalState] = useState<CabinetState | undefined>(undefined);
  const [coreUpdate, setCoreUpdate] = useState<CoreUpdateStatus | undefined>(undefined);
  const mainRef = useRef<HTMLElement>(null);

  const active = connections.find((connection) => connection.id === activeId) ?? connections[0];
  const activeSnapshot = active ? states[active.id]?.snapshot : undefined;
  const detail = connections.find((connection) => connection.id === cabinetId);
  const localConnection = connections.find(isLocal);
  const boxName = tabulet?.name ?? "";
  // The Tabulet as the latest list has it, else as it was when it was opened.
  const listedBox = detail ? states[detail.id]?.boxes?.data.find((record) => member(record, "name") === boxName) : undefined;
  const shownBox = detail ? (objectOf(listedBox) ?? tabulet?.record) : undefined;

  const connectionsRef = useRef(connections);
  connectionsRef.current = connections;
  const activeRef = useRef(active);
  activeRef.current = active;

  const refresher = useMemo(
    () =>
      new Refresher(
        {
          load: (connection) => loadCabinetState(call, connection),
          loadLocal: () => loadLocalState(call),
          needsLocal: (list) => !list.some(isLocal),
          now: () => new Date(),
        },
        {
          started: () => setRefreshing(true),
          stored: (id, state) => setStates((previous) => ({ ...previous, [id]: state })),
          storedLocal: setLocalState,
          finished: (at) => {
            setRefreshing(false);
            setLastChecked(formatClock(at));
          },
        },
      ),
    [],
  );
  const refreshAll = useCallback(() => refresher.run(connectionsRef.current), [refresher]);

  const selectCabinet = useCallback((connection: Connection) => {
    setActiveId(connection.id);
    withStore((storage) => saveSelection(storage, connection));
  }, []);

  const saveConnection = useCallback(
    (record: Connection) => {
      setConnections((list) => [...list.filter((entry) => entry.id !== record.id), record]);
      selectCabinet(record);
      dispatch({ type: "saved", id: record.id });
    },
    [selectCabinet],
  );

  // A form left while it checked: its answer is stored without leaving the page the user went on
  // to. Not over an entry saved or removed since the form opened, nor as a second entry for a
  // cabinet entered again meanwhile; the credential saved for a dropped answer is forgotten.
  const keepConnection = useCallback((record: Connection, opened: Connection | undefined) => {
    const list = connectionsRef.current;
    const current = list.find((entry) => entry.id === record.id);
    const enteredAgain = !opened && list.some((entry) => entry.endpoint === record.endpoint && entry.name === record.name);
    if (current === opened && !enteredAgain) {
      setConnections([...list.filter((entry) => entry.id !== record.id), record]);
    } else if (!current) {
      call("forget_cabinet", { id: record.id, endpoint: record.endpoint }).catch(() => undefined);
    }
  }, []);

  // The entry goes whatever the credential store says: an address that the native rule refuses
  // holds no credential, and the entry could not be removed otherwise.
  const forgetConnection = useCallback(
    async (connection: Connection) => {
      let refusal = "";
      try {
        await call("forget_cabinet", { id: connection.id, endpoint: connection.endpoint });
      } catch (failure) {
        refusal = errorText(failure);
      }
      const rest = connectionsRef.current.filter((entry) => entry.id !== connection.id);
      setConnections(rest);
      if (activeId === connection.id) {
        if (rest[0]) {
          selectCabinet(rest[0]);
        } else {
          setActiveId("");
          withStore(clearSelection);
        }
      }
      dispatch({ type: "forgotten" });
      if (refusal) {
        dispatch({ type: "failed", error: refusal });
      }
    },
    [activeId, selectCabinet],
  );

  const useThisPc = useCallback(
    async (from: PageId, target: PageId) => {
      dispatch({ type: "clearError" });
      try {
        await call("connect_cabinet", { id: "local", endpoint: LOCAL_ENDPOINT, auth: null, keepCredentials: false });
      } catch (failure) {
        dispatch({ type: "failed", error: LOCAL_UNAVAILABLE + errorText(failure) });
        return;
      }
      setConnections((list) => (list.some((entry) => entry.endpoint === LOCAL_ENDPOINT) ? list : [...list, { ...onThisPc }]));
      selectCabinet(onThisPc);
      dispatch({ type: "localConnected", from, page: target });
    },
    [selectCabinet],
  );

  const agentScan = useMemo(
    () =>
      new AgentScan(() => call("agent_status", {}), {
        busy: setAgentsBusy,
        agents: setAgents,
        failed: (error) => dispatch({ type: "failed", error }),
      }),
    [],
  );
  const scanAgents = useCallback(() => void agentScan.run(), [agentScan]);

  const dismissPanel = useCallback(async () => {
    try {
      await call("hide_panel", {});
    } catch (failure) {
      dispatch({ type: "failed", error: errorText(failure) });
    }
  }, []);

  const reportConsole = useCallback((connection: Connection) => {
    openConsole(connection).catch((failure: unknown) => dispatch({ type: "failed", error: errorText(failure) }));
  }, []);

  const openConnectionForm = (cloud = false) => dispatch({ type: "newConnection", cloud });
  const openSettings = (section = "") => dispatch({ type: "settings", section });

  // The Core update status of this PC, whatever is saved.
  useEffect(() => {
    const readCoreUpdateStatus = () =>
      call("core_update_status", { endpoint: LOCAL_ENDPOINT }).then(setCoreUpdate, () => undefined);
    readCoreUpdateStatus();
    const timer = window.setInterval(readCoreUpdateStatus, CORE_UPDATE_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, []);

  // The refresh cycle, restarted on every change of the list.
  useEffect(() => {
    refreshAll();
    const timer = window.setInterval(refreshAll, REFRESH_INTERVAL_MS);
    const onFocus = () => void refreshAll();
    window.addEventListener("focus", onFocus);
    return () => {
      refresher.invalidate();
      window.clearInterval(timer);
      window.removeEventListener("focus", onFocus);
    };
  }, [connections, refresher, refreshAll]);

  useEffect(() => {
    withStore((storage) => saveConnections(storage, connections));
  }, [connections]);

  useEffect(() => {
    scanAgents();
  }, [scanAgents]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // Escape also ends an input method's composition; that one is not for the panel.
      if (event.key === "Escape" && !event.isComposing) {
        dismissPanel();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [dismissPanel]);

  // One subscription for the page's life; it reads the active connection when the event comes, so
  // a change of selection needs no resubscription that could overlap the old one.
  useEffect(
    () =>
      subscribe(() =>
        listen("open-console", () => {
          const current = activeRef.current;
          if (current) {
            reportConsole(current);
          }
        }),
      ),
    [reportConsole],
  );

  useEffect(() => {
    if (!activeId && connections[0]) {
      selectCabinet(connections[0]);
    }
  }, [activeId, connections, selectCabinet]);

  // Before any page's own effects, so that a page that places a section of its own has the last word.
  useLayoutEffect(() => {
    mainRef.current?.scrollTo?.({ top: 0 });
  }, [page, cabinetId, boxName]);

  const back = currentBack(navigation);
  const home = page === "home";

  return (
    <div class={home ? "companion at-home" : "companion"}>
      <div class="cloud-layer" aria-hidden="true" />
      <Header snapshot={activeSnapshot} lastChecked={lastChecked} onHome={() => dispatch({ type: "home" })} onDismiss={dismissPanel} />
      <main ref={mainRef} class={home ? "home" : "subpage"}>
        {back && (
          <button type="button" class="back" onClick={() => dispatch({ type: "back" })}>
            <Icon node={arrowLeft} size={13} />
            {back.label}
          </button>
        )}
        {pageError && (
          <div class="error" role="alert">
            {pageError}
          </div>
        )}
        {page === "home" && (
          <HomePage
            connections={connections}
            states={states}
            active={active}
            activeSnapshot={activeSnapshot}
            refreshing={refreshing}
            agents={agents}
            agentsBusy={agentsBusy}
            openCabinets={() => dispatch({ type: "open", page: "cabinets" })}
            openAgents={() => {
              dispatch({ type: "open", page: "agents" });
              scanAgents();
            }}
            openAddons={() => dispatch({ type: "open", page: "addons" })}
            useThisPc={() => useThisPc("home", "cabinet")}
            connectAnother={() => openConnectionForm(false)}
            openSetting={() => openSettings("search-by-meaning")}
          />
        )}
        {page === "cabinets" && (
          <CabinetsPage
            connections={connections}
            states={states}
            activeId={active?.id ?? ""}
            detail={(connection) => dispatch({ type: "showCabinet", id: connection.id })}
            box={(connection, record) => dispatch({ type: "showTabulet", cabinetId: connection.id, record })}
            add={openConnectionForm}
          />
        )}
        {page === "cabinet" && detail && (
          <CabinetPage
            key={detail.id}
            connection={detail}
            state={states[detail.id]}
            active={detail.id === activeId}
            choose={() => selectCabinet(detail)}
            edit={() => dispatch({ type: "editConnection", connection: detail })}
            forget={() => forgetConnection(detail)}
            report={(text) => dispatch({ type: "failed", error: text })}
          />
        )}
        {page === "connect" && (
          <ConnectionForm
            key={`${editing?.id ?? ""}:${formCloud}`}
            initial={editing}
            cloud={formCloud}
            save={saveConnection}
            keep={keepConnection}
            cancel={() => dispatch({ type: "back" })}
          />
        )}
        {page === "box" && detail && shownBox && (
          <TabuletPage key={`${detail.id}:${boxName}`} connection={detail} box={shownBox} refresh={() => void refreshAll()} />
        )}
        {page === "agents" && <AgentsPage agents={agents} busy={agentsBusy} scan={scanAgents} />}
        {page === "addons" && (
          <AddonsPage
            connection={connections.length > 0 ? active : localState?.snapshot.ok === true ? onThisPc : undefined}
            changed={refreshAll}
            openDevice={() => openSettings("search-by-meaning")}
          />
        )}
        {page === "settings" && (
          <SettingsPage
            localConnection={localConnection}
            localSnapshot={localConnection ? states[localConnection.id]?.snapshot : localState?.snapshot}
            coreUpdate={coreUpdate}
            setCoreUpdate={setCoreUpdate}
            addLocal={() => useThisPc("settings", "settings")}
            openAddons={() => dispatch({ type: "browseAddons" })}
            changed={refreshAll}
            focus={settingsSection}
          />
        )}
      </main>
      <Footer
        active={active}
        snapshot={activeSnapshot}
        coreUpdate={coreUpdate}
        refreshing={refreshing}
        canRefresh={connections.length > 0}
        onCabinet={() => {
          if (active) {
            dispatch({ type: "showCabinet", id: active.id });
          } else {
            openConnectionForm();
          }
        }}
        onUpdate={() => openSettings("core")}
        onRefresh={refreshAll}
        onConsole={() => active && reportConsole(active)}
        onSettings={() => openSettings()}
      />
    </div>
  );
}
