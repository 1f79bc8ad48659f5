// Which page is on screen, what it shows, and the error line above it: every change of them is an
// action here, so that the page changes in one place.
import { type Connection, onThisPc } from "./connections";
import { backLink, type BackLink, type PageId } from "./frame";

export interface TabuletTarget {
  name: string;
  // The record as it was when the Tabulet was opened, shown while the latest list lacks it.
  record: Record<string, unknown>;
}

export interface Navigation {
  page: PageId;
  // The cabinet whose page, and whose Tabulet, is shown.
  cabinetId: string;
  tabulet: TabuletTarget | undefined;
  // The connection form's target; none for a new connection.
  editing: Connection | undefined;
  formCloud: boolean;
  // The id of the settings section to scroll to when Settings opens; empty for the top.
  settingsSection: string;
  error: string;
}

export type NavigationAction =
  | { type: "open"; page: PageId }
  | { type: "browseAddons" }
  | { type: "home" }
  | { type: "back" }
  | { type: "showCabinet"; id: string }
  | { type: "showTabulet"; cabinetId: string; record: Record<string, unknown> }
  | { type: "newConnection"; cloud: boolean }
  | { type: "editConnection"; connection: Connection }
  | { type: "saved"; id: string }
  | { type: "forgotten" }
  | { type: "localConnected"; from: PageId; page: PageId }
  | { type: "settings"; section: string }
  | { type: "failed"; error: string }
  | { type: "clearError" };

export const initialNavigation: Navigation = {
  page: "home",
  cabinetId: "",
  tabulet: undefined,
  editing: undefined,
  formCloud: false,
  settingsSection: "",
  error: "",
};

export function currentBack(state: Navigation): BackLink | undefined {
  return backLink(state.page, state.editing !== undefined);
}

export function navigate(state: Navigation, action: NavigationAction): Navigation {
  switch (action.type) {
    case "open":
      // Of home's doors only Add-ons starts without the error line.
      return { ...state, page: action.page, error: action.page === "addons" ? "" : state.error };
    case "browseAddons":
      // The way from Settings keeps it.
      return { ...state, page: "addons" };
    case "home":
      return { ...state, page: "home", error: "" };
    case "back":
      return { ...state, page: currentBack(state)?.to ?? state.page, error: "" };
    case "showCabinet":
      return { ...state, page: "cabinet", cabinetId: action.id };
    case "showTabulet": {
      const name = typeof action.record.name === "string" ? action.record.name : "";
      return { ...state, page: "box", cabinetId: action.cabinetId, tabulet: { name, record: action.record } };
    }
    case "newConnection":
      return { ...state, page: "connect", editing: undefined, formCloud: action.cloud, error: "" };
    case "editConnection":
      return { ...state, page: "connect", editing: action.connection, formCloud: action.connection.kind === "cloud" };
    case "saved":
      return { ...state, page: "cabinet", cabinetId: action.id, error: "" };
    case "forgotten":
      return { ...state, page: "cabinets" };
    case "localConnected":
      // Only when the user is still on the page that asked: a connect after an install can end
      // minutes later, elsewhere.
      return state.page === action.from ? { ...state, page: action.page, cabinetId: onThisPc.id } : state;
    case "settings":
      return { ...state, page: "settings", settingsSection: action.section, error: "" };
    case "failed":
      return { ...state, error: action.error };
    case "clearError":
      return { ...state, error: "" };
  }
}
