import chevronRight from "lucide-icon-node:chevron-right";
import folderArchive from "lucide-icon-node:folder-archive";
import hardDrive from "lucide-icon-node:hard-drive";
import plug from "lucide-icon-node:plug";
import puzzle from "lucide-icon-node:puzzle";

import { Icon } from "../frame/Icon";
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
              <Icon node={hardDrive} size={20} />
            </span>
            <span class="door-copy">
              <strong>Use Palvane on this PC</strong>
              <small>Connect to an existing local Core installation</small>
            </span>
            <Icon node={chevronRight} size={16} />
          </button>
          <button type="button" class="home-door" onClick={props.connectAnother}>
            <span class="cabinet-symbol">
              <Icon node={folderArchive} size={20} />
            </span>
            <span class="door-copy">
              <strong>Connect to another computer</strong>
              <small>Use its temporary six-digit sharing code</small>
            </span>
            <Icon node={chevronRight} size={16} />
          </button>
        </div>
      ) : (
        <div class="home-destinations">
          <button type="button" class="home-door" onClick={props.openCabinets}>
            <span class="cabinet-symbol">
              <Icon node={folderArchive} size={21} />
            </span>
            <span class="door-copy">
              <strong>Cabinets</strong>
              <small>{cabinetsLine(props.connections, props.states, props.refreshing)}</small>
            </span>
            <Icon node={chevronRight} size={16} />
          </button>
          <button type="button" class="home-agents" onClick={props.openAgents}>
            <Icon node={plug} size={15} />
            <span>Agents</span>
            <small>{agentsLine(props.agents, props.agentsBusy)}</small>
            <Icon node={chevronRight} size={13} />
          </button>
          <button type="button" class="home-agents" onClick={props.openAddons}>
            <Icon node={puzzle} size={15} />
            <span>Add-ons</span>
            <small>Optional capabilities</small>
            <Icon node={chevronRight} size={13} />
          </button>
          {active && <HomeStatus connection={active} snapshot={activeSnapshot} openSetting={props.openSetting} />}
        </div>
      )}
    </>
  );
}
