// The commands the page calls: each name with the arguments it sends and the answer it reads. The
// argument kinds are those of the native command table, and a test holds this list against it.
import { invoke } from "../native";
import type { CabinetSnapshot } from "./cabinetState";
import type { CompanionUpdateStatus } from "./companionUpdate";
import type { CoreUpdateStatus } from "./frame";

export interface Credential {
  mode: string;
  username: string | null;
  secret: string;
}

interface ArgValues {
  text: string;
  optional_text: string | null;
  yes_no: boolean;
  unsigned_8: number;
  credential_or_null: Credential | null;
}

type ArgKind = keyof ArgValues;

// `unknown` where the page checks the answer itself, or reads none.
export interface Answers {
  hide_panel: null;
  open_console: null;
  forget_cabinet: null;
  connect_cabinet: CabinetSnapshot;
  cabinet_snapshot: CabinetSnapshot;
  cabinet_tabulet: unknown;
  cabinet_addons: unknown;
  agent_status: unknown[];
  core_update_status: CoreUpdateStatus;
  core_update_check: CoreUpdateStatus;
  core_update_apply: CoreUpdateStatus;
  core_install: unknown;
  core_uninstall: unknown;
  core_layout: unknown;
  sharing_status: unknown;
  start_sharing: unknown;
  stop_sharing: unknown;
  companion_update_check: CompanionUpdateStatus;
  companion_update_apply: null;
}

export type CommandName = keyof Answers;

export const COMMANDS = {
  hide_panel: {},
  open_console: { endpoint: "text" },
  forget_cabinet: { id: "text", endpoint: "text" },
  connect_cabinet: { id: "text", endpoint: "text", auth: "credential_or_null", keepCredentials: "yes_no" },
  cabinet_snapshot: { id: "text", endpoint: "text" },
  cabinet_tabulet: { id: "text", endpoint: "text", action: "text", name: "optional_text" },
  cabinet_addons: { id: "text", endpoint: "text", action: "text", addon: "optional_text", device: "optional_text" },
  agent_status: {},
  core_update_status: { endpoint: "text" },
  core_update_check: { endpoint: "text" },
  core_update_apply: { endpoint: "text", version: "text" },
  core_install: {},
  core_uninstall: { removeData: "yes_no", confirm: "optional_text" },
  core_layout: {},
  sharing_status: { endpoint: "text" },
  start_sharing: { endpoint: "text", minutes: "unsigned_8" },
  stop_sharing: { endpoint: "text" },
  companion_update_check: {},
  companion_update_apply: { version: "text" },
} as const satisfies Record<CommandName, Record<string, ArgKind>>;

type ValueOf<Kind> = Kind extends ArgKind ? ArgValues[Kind] : never;

export type ArgsOf<N extends CommandName> = { -readonly [Key in keyof (typeof COMMANDS)[N]]: ValueOf<(typeof COMMANDS)[N][Key]> };

export type Call = <N extends CommandName>(name: N, args: ArgsOf<N>) => Promise<Answers[N]>;

// Resolves with the command's answer; rejects with its error text.
export const call: Call = (name, args) => invoke(name, args);
