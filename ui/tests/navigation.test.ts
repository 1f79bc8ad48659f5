import { describe, expect, it } from "vitest";

import type { Connection } from "../src/lib/connections";
import type { PageId } from "../src/lib/frame";
import { currentBack, initialNavigation, navigate, type Navigation, type NavigationAction } from "../src/lib/navigation";

const desk: Connection = { id: "d1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory" };
const lab: Connection = { id: "l2", name: "Lab", endpoint: "https://lab.example/api", kind: "cloud" };
const invoices = { name: "invoices", size: 3 };

// Every member set, so that a transition that touches one it should not shows in the diff. Frozen:
// the reducer must not change the state it is given.
const before: Navigation = Object.freeze({
  page: "agents",
  cabinetId: "d1",
  tabulet: { name: "invoices", record: invoices },
  editing: lab,
  formCloud: true,
  settingsSection: "core",
  error: "Old failure.",
});

describe("Back", () => {
  it.each<[PageId, Connection | undefined, PageId, string | undefined]>([
    ["home", undefined, "home", undefined],
    ["cabinets", undefined, "home", "Home"],
    ["cabinet", undefined, "cabinets", "Cabinets"],
    ["box", undefined, "cabinets", "Cabinets"],
    ["connect", undefined, "cabinets", "Cabinets"],
    ["connect", desk, "cabinet", "Cabinet"],
    ["addons", undefined, "home", "Home"],
    ["agents", undefined, "home", "Home"],
    ["settings", undefined, "home", "Home"],
  ])("from %s (editing %o) leads to %s, labelled %s, and clears the error line", (page, editing, to, label) => {
    const state = { ...before, page, editing };
    expect(currentBack(state)?.label).toBe(label);
    expect(navigate(state, { type: "back" })).toEqual({ ...state, page: to, error: "" });
  });
});

describe("other transitions", () => {
  it.each<[string, NavigationAction, Partial<Navigation>]>([
    ["an index link keeps the error line", { type: "open", page: "cabinets" }, { page: "cabinets" }],
    ["the Add-ons link clears the error line", { type: "open", page: "addons" }, { page: "addons", error: "" }],
    ["Browse add-ons in Settings keeps the error line", { type: "browseAddons" }, { page: "addons" }],
    ["Settings by an index link keeps the scroll target", { type: "open", page: "settings" }, { page: "settings" }],
    ["the brand leads home", { type: "home" }, { page: "home", error: "" }],
    ["a cabinet is shown", { type: "showCabinet", id: "l2" }, { page: "cabinet", cabinetId: "l2" }],
    [
      "a Tabulet is shown with its cabinet",
      { type: "showTabulet", cabinetId: "l2", record: { name: "receipts" } },
      { page: "box", cabinetId: "l2", tabulet: { name: "receipts", record: { name: "receipts" } } },
    ],
    [
      "a Tabulet without a name text",
      { type: "showTabulet", cabinetId: "d1", record: { name: 7 } },
      { page: "box", tabulet: { name: "", record: { name: 7 } } },
    ],
    ["a new connection's form", { type: "newConnection", cloud: false }, { page: "connect", editing: undefined, formCloud: false, error: "" }],
    ["a new cloud connection's form", { type: "newConnection", cloud: true }, { page: "connect", editing: undefined, formCloud: true, error: "" }],
    ["a saved connection's form", { type: "editConnection", connection: desk }, { page: "connect", editing: desk, formCloud: false }],
    ["a saved cloud connection's form", { type: "editConnection", connection: lab }, { page: "connect", editing: lab, formCloud: true }],
    ["a saved connection is shown", { type: "saved", id: "l2" }, { page: "cabinet", cabinetId: "l2", error: "" }],
    ["a forgotten connection leads to the list", { type: "forgotten" }, { page: "cabinets" }],
    ["Settings at a section", { type: "settings", section: "sharing" }, { page: "settings", settingsSection: "sharing", error: "" }],
    ["Settings at the top", { type: "settings", section: "" }, { page: "settings", settingsSection: "", error: "" }],
    ["a failure", { type: "failed", error: "No browser could be started." }, { error: "No browser could be started." }],
    ["the error line cleared", { type: "clearError" }, { error: "" }],
  ])("%s", (_, action, changed) => {
    expect(navigate(before, action)).toEqual({ ...before, ...changed });
  });

  it.each<[string, PageId, NavigationAction, Partial<Navigation>]>([
    ["this PC connected, from home", "home", { type: "localConnected", from: "home", page: "cabinet" }, { page: "cabinet", cabinetId: "local" }],
    ["this PC connected, from Settings", "settings", { type: "localConnected", from: "settings", page: "settings" }, { cabinetId: "local" }],
    ["this PC connected from home, the user gone to Settings", "settings", { type: "localConnected", from: "home", page: "cabinet" }, {}],
    ["this PC connected from Settings, the user gone home", "home", { type: "localConnected", from: "settings", page: "settings" }, {}],
    ["this PC connected from home, the user on another cabinet's page", "cabinet", { type: "localConnected", from: "home", page: "cabinet" }, {}],
  ])("%s", (_, page, action, changed) => {
    const state = { ...before, page };
    expect(navigate(state, action)).toEqual({ ...state, ...changed });
  });

  it("starts at home with nothing selected", () => {
    expect(initialNavigation).toEqual({
      page: "home",
      cabinetId: "",
      tabulet: undefined,
      editing: undefined,
      formCloud: false,
      settingsSection: "",
      error: "",
    });
  });

  it("Back from a connection's form follows whether it edits one", () => {
    const walk = (actions: NavigationAction[]) => {
      const pages: PageId[] = [];
      actions.reduce((state, action) => {
        const next = navigate(state, action);
        pages.push(next.page);
        return next;
      }, initialNavigation);
      return pages;
    };
    const back: NavigationAction = { type: "back" };
    expect(walk([{ type: "showCabinet", id: "d1" }, { type: "editConnection", connection: desk }, back, back, back])).toEqual([
      "cabinet",
      "connect",
      "cabinet",
      "cabinets",
      "home",
    ]);
    expect(walk([{ type: "editConnection", connection: desk }, { type: "newConnection", cloud: false }, back])).toEqual([
      "connect",
      "connect",
      "cabinets",
    ]);
  });
});
