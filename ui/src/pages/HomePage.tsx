import { ChevronRight, FolderArchive, HardDrive, Plug, Puzzle } from "lucide-preact";

import type { CabinetSnapshot, CabinetState } from "../lib/cabinetState";
import type { Connection } from "../lib/connections";
import { agentsLine, cabinetsLine } from "../lib/homeSummary";
import { textOf } from "../lib/replies";
import { HomeStatus } from "./HomeStatus";

interface HomePageProps {
  connections: readonly Connection[];
  states: Readonly<Record<string, CabinetState>>;
  active: Connection | undefined;
  activeSnapshot: CabinetSnapshot | undefined;
  refreshing: boolean;
  agents: readonly unknown[];
  agentsBusy: boolean;
  openCabinets: () => void;
  openAgents: () => void;
  openAddons: () => void;
  useThisPc: () => void;
  connectAnother: () => void;
  openSetting: () => void;
}

export function HomePage(props: HomePageProps) {
  const { active, activeSnapshot } = props;
  const failure = textOf(activeSnapshot?.error);
  return (
    <>
      <section class="home-intro">
        <p class="eyebrow">YOUR MEMORY, WITHIN REACH</p>
        <h1 class="home-title">Let's Get Palvane</h1>
        <p>
          Connected to your work.
          <br />
          Wherever your memory lives.
        </p>
      </section>
      {active && failure && (
        <p class="error">
          {active.name}: {failure}
        </p>
      )}
      {props.connections.length === 0 ? (
        <div class="welcome-actions">
          <button type="button" class="home-door" onClick={props.useThisPc}>
            <span class="cabinet-symbol">
              <HardDrive size={20} aria-hidden="true" />
            </span>
            <span class="door-copy">
              <strong>Use Palvane on this PC</strong>
              <small>Connect to an existing local Core installation</small>
            </span>
            <ChevronRight size={16} aria-hidden="true" />
          </button>
          <button type="button" class="home-door" onClick={props.connectAnother}>
            <span class="cabinet-symbol">
              <FolderArchive size={20} aria-hidden="true" />
            </span>
            <span class="door-copy">
              <strong>Connect to another computer</strong>
              <small>Use its temporary six-digit sharing code</small>
            </span>
            <ChevronRight size={16} aria-hidden="true" />
          </button>
        </div>
      ) : (
        <div class="home-destinations">
          <button type="button" class="home-door" onClick={props.openCabinets}>
            <span class="cabinet-symbol">
              <FolderArchive size={21} aria-hidden="true" />
            </span>
            <span class="door-copy">
              <strong>Cabinets</strong>
              <small>{cabinetsLine(props.connections, props.states, props.refreshing)}</small>
            </span>
            <ChevronRight size={16} aria-hidden="true" />
          </button>
          <button type="button" class="home-agents" onClick={props.openAgents}>
            <Plug size={15} aria-hidden="true" />
            <span>Agents</span>
            <small>{agentsLine(props.agents, props.agentsBusy)}</small>
            <ChevronRight size={13} aria-hidden="true" />
          </button>
          <button type="button" class="home-agents" onClick={props.openAddons}>
            <Puzzle size={15} aria-hidden="true" />
            <span>Add-ons</span>
            <small>Optional capabilities</small>
            <ChevronRight size={13} aria-hidden="true" />
          </button>
          {active && <HomeStatus connection={active} snapshot={activeSnapshot} openSetting={props.openSetting} />}
        </div>
      )}
    </>
  );
}
