import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { App } from "../src/App";
import { ACTIVE_KEY, CONNECTIONS_KEY, ENDPOINT_KEY, UNREADABLE_CONNECTIONS_KEY } from "../src/lib/storage";
import { deferred } from "./support/deferred";
import { FakeShell } from "./support/fakeShell";

let shell: FakeShell;

const snapshotOk = { ok: true, latencyMs: 9, health: { ok: true, storage: { ok: true } }, error: null };

beforeEach(() => {
  localStorage.clear();
  shell = new FakeShell();
  shell.answers.set("cabinet_snapshot", () => snapshotOk);
  shell.answers.set("core_update_status", () => ({ status: "up-to-date" }));
  shell.answers.set("agent_status", () => []);
  shell.answers.set("hide_panel", () => null);
  shell.answers.set("open_console", () => null);
  window.__PALVANE__ = { invoke: shell.invoke };
});

afterEach(() => {
  cleanup();
  delete window.__PALVANE__;
});

const seed = (list: unknown[]) => localStorage.setItem(CONNECTIONS_KEY, JSON.stringify(list));
const desk = { id: "d1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory", authenticated: false };
const lab = { id: "l2", name: "Lab", endpoint: "https://lab.example/api", kind: "cloud", authenticated: true };

// From home, through the Cabinets door, to the named cabinet's page.
function openCabinet(name: string) {
  fireEvent.click(screen.getByRole("button", { name: /^Cabinets/ }));
  fireEvent.click(within(document.querySelector("main")!).getByRole("button", { name: new RegExp(`^${name}`) }));
}

function disconnect() {
  fireEvent.click(screen.getByText("Disconnect this cabinet"));
  fireEvent.click(screen.getByRole("button", { name: "Disconnect" }));
}

describe("App frame", () => {
  it("draws the brand: the home button with the mark and the word", () => {
    const { container } = render(<App />);
    const brand = screen.getByRole("button", { name: "Palvane home" });
    expect(brand.textContent).toBe("Palvane");
    const mark = brand.querySelector("img.brand-mark")!;
    expect(mark.getAttribute("alt")).toBe("");
    expect(mark.getAttribute("aria-hidden")).toBe("true");
    expect(mark.getAttribute("src")).toMatch(/palvane-mark\.png$/);
    const root = container.firstElementChild!;
    expect(root.className).toBe("companion at-home");
    expect(root.querySelector(".cloud-layer")!.getAttribute("aria-hidden")).toBe("true");
  });

  it("with nothing saved: Checking, Refresh disabled, Connect a cabinet opens a new form", async () => {
    shell.answers.set("cabinet_snapshot", () => new Promise(() => undefined));
    render(<App />);
    expect(screen.getByTitle("Health round-trip latency").textContent).toBe("Checking");
    expect(screen.getByRole("button", { name: "Refresh cabinets" })).toHaveProperty("disabled", true);
    expect(screen.queryByRole("button", { name: "Open Console" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /Connect a cabinet/ }));
    expect(screen.getByRole("heading").textContent).toBe("Connect a cabinet");
    expect(screen.getByRole("button", { name: /Cabinets/ })).toBeTruthy();
    // Only the built-in entry is probed.
    await waitFor(() => expect(shell.callsOf("cabinet_snapshot")).toEqual([{ id: "local", endpoint: "http://127.0.0.1:7437" }]));
    expect(localStorage.getItem(CONNECTIONS_KEY)).toBe("[]");
  });

  it("imports the oldest saved address, writes the current list and selects it", async () => {
    localStorage.setItem(ENDPOINT_KEY, "http://192.168.1.20:7437");
    render(<App />);
    await waitFor(() => expect(screen.getByTitle(/^Health round-trip latency · checked/).textContent).toBe("Ready · 9 ms"));
    const saved = JSON.parse(localStorage.getItem(CONNECTIONS_KEY)!);
    expect(saved).toEqual([{ id: expect.stringMatching(/^[0-9a-f-]{36}$/), name: "Custom cabinet", endpoint: "http://192.168.1.20:7437", kind: "memory" }]);
    expect(localStorage.getItem(ACTIVE_KEY)).toBe(saved[0].id);
    expect(screen.getByTitle("http://192.168.1.20:7437").textContent).toBe("Custom cabinet");
  });

  it("refreshes every connection again when the window gains focus", async () => {
    seed([desk, lab]);
    render(<App />);
    await waitFor(() => expect(shell.callsOf("cabinet_snapshot")).toHaveLength(3));
    fireEvent.focus(window);
    await waitFor(() => expect(shell.callsOf("cabinet_snapshot")).toHaveLength(6));
    expect(shell.callsOf("cabinet_snapshot").slice(3)).toEqual([
      { id: "d1", endpoint: "http://10.0.0.2:7437" },
      { id: "l2", endpoint: "https://lab.example/api" },
      { id: "local", endpoint: "http://127.0.0.1:7437" },
    ]);
  });

  it("shows a failing cabinet as Offline, and the native sentence on its cabinet page, not the error line", async () => {
    seed([desk]);
    shell.answers.set("cabinet_snapshot", () => {
      throw "Could not reach the cabinet at 10.0.0.2:7437.";
    });
    render(<App />);
    await waitFor(() => expect(screen.getByTitle(/checked/).textContent).toBe("Offline"));
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByTitle("http://10.0.0.2:7437"));
    expect(screen.getByText("Could not reach the cabinet at 10.0.0.2:7437.")).toBeTruthy();
  });

  it("a stored selection that names no entry makes the first entry active without storing it", async () => {
    seed([desk, lab]);
    localStorage.setItem(ACTIVE_KEY, "gone");
    render(<App />);
    expect(screen.getByTitle("http://10.0.0.2:7437").textContent).toBe("Desk");
    await waitFor(() => expect(shell.callsOf("agent_status")).toHaveLength(1));
    expect(localStorage.getItem(ACTIVE_KEY)).toBe("gone");
  });

  it("answers open-console with the active cabinet's console address, once per event", async () => {
    seed([lab, desk]);
    render(<App />);
    await waitFor(() => expect(shell.callsOf("plugin:event|listen")).toHaveLength(1));
    // Change the selection; the one subscription follows it.
    openCabinet("Desk");
    fireEvent.click(screen.getByRole("button", { name: "Use this cabinet" }));
    await waitFor(() => expect(localStorage.getItem(ACTIVE_KEY)).toBe("d1"));
    shell.emit("open-console", null);
    await waitFor(() => expect(shell.callsOf("open_console")).toEqual([{ endpoint: "http://10.0.0.2:7437" }]));
    expect(shell.callsOf("plugin:event|listen")).toHaveLength(1);
  });

  it("opens a cloud cabinet's console page from the footer, and shows a failure on the error line", async () => {
    seed([lab]);
    shell.answers.set("open_console", () => {
      throw "No browser could be started.";
    });
    render(<App />);
    fireEvent.click(screen.getByRole("button", { name: "Open Console" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("No browser could be started."));
    expect(shell.callsOf("open_console")).toEqual([{ endpoint: "https://lab.example/console/" }]);
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("hides the panel on Escape, but not while an input method is composing", async () => {
    render(<App />);
    fireEvent.keyDown(window, { key: "Escape", isComposing: true });
    fireEvent.keyDown(window, { key: "Enter" });
    expect(shell.callsOf("hide_panel")).toHaveLength(0);
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(shell.callsOf("hide_panel")).toHaveLength(1));
  });

  it("shows the update badge and opens Settings from it", async () => {
    shell.answers.set("core_update_status", () => ({ status: "available", installed: "1.2.0", latest: "1.3.0" }));
    render(<App />);
    const badge = await screen.findByRole("button", { name: "Palvane Core v1.3.0 is available" });
    expect(badge.getAttribute("title")).toBe("Palvane Core v1.3.0 is available · installed v1.2.0");
    fireEvent.click(badge);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Settings");
    fireEvent.click(screen.getByRole("button", { name: /Home/ }));
    expect(screen.getByRole("heading").textContent).toBe("Let's Get Palvane");
  });

  it("opening Settings at a section puts the page back at its top first, then brings the section up", async () => {
    shell.answers.set("core_update_status", () => ({ status: "available", installed: "1.2.0", latest: "1.3.0" }));
    const moves: string[] = [];
    Element.prototype.scrollTo = function (this: Element) {
      moves.push(`top of ${this.tagName}`);
    };
    Element.prototype.scrollIntoView = function (this: Element) {
      moves.push(this.id);
    };
    try {
      render(<App />);
      const badge = await screen.findByRole("button", { name: "Palvane Core v1.3.0 is available" });
      moves.length = 0;
      fireEvent.click(badge);
      await waitFor(() => expect(moves).toContain("core"));
      expect(moves[0]).toBe("top of MAIN");
      expect(moves.slice(1).every((move) => move === "core")).toBe(true);
    } finally {
      delete (Element.prototype as Partial<Element>).scrollTo;
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it("forgets the selected cabinet: the next becomes active; the last clears both keys", async () => {
    seed([desk, lab]);
    shell.answers.set("forget_cabinet", () => null);
    render(<App />);
    await waitFor(() => expect(localStorage.getItem(ACTIVE_KEY)).toBe("d1"));
    openCabinet("Desk");
    disconnect();
    await waitFor(() => expect(localStorage.getItem(ACTIVE_KEY)).toBe("l2"));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Cabinets");
    fireEvent.click(within(document.querySelector("main")!).getByRole("button", { name: /^Lab/ }));
    disconnect();
    await waitFor(() => expect(localStorage.getItem(ACTIVE_KEY)).toBeNull());
    expect(localStorage.getItem(ENDPOINT_KEY)).toBeNull();
    expect(localStorage.getItem(CONNECTIONS_KEY)).toBe("[]");
    expect(shell.callsOf("forget_cabinet")).toEqual([
      { id: "d1", endpoint: "http://10.0.0.2:7437" },
      { id: "l2", endpoint: "https://lab.example/api" },
    ]);
  });

  it("home leads to the cabinets, to the agents with a new scan, and to the add-ons without the error line", async () => {
    seed([desk]);
    shell.answers.set("agent_status", () => [{ entries: 1 }]);
    shell.answers.set("open_console", () => {
      throw "No browser could be started.";
    });
    render(<App />);
    await waitFor(() => expect(screen.getByRole("button", { name: /^Cabinets/ }).textContent).toBe("Cabinets1 of 1 available"));
    expect(screen.getByRole("button", { name: /^Agents/ }).textContent).toBe("Agents1 setup reference");
    expect(screen.getByRole("group", { name: "Desk health" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /^Agents/ }));
    await waitFor(() => expect(shell.callsOf("agent_status")).toHaveLength(2));
    fireEvent.click(screen.getByRole("button", { name: "Palvane home" }));
    fireEvent.click(screen.getByRole("button", { name: "Open Console" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("No browser could be started."));
    fireEvent.click(screen.getByRole("button", { name: /^Add-ons/ }));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Add-ons");
  });

  it.each([
    ["answers ok", snapshotOk, ["Available"]],
    ["answers not ok", { ...snapshotOk, ok: false }, ["Needs Core", "Needs Core"]],
  ])("with nothing saved, the add-ons page reads this PC's add-ons only when its Core %s", async (_, snapshot, badges) => {
    shell.answers.set("cabinet_snapshot", () => snapshot);
    shell.answers.set("cabinet_addons", () => ({ data: [{ id: "embeddings", name: "Search by meaning", state: "available" }] }));
    render(<App />);
    await waitFor(() => expect(shell.callsOf("cabinet_snapshot")).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    fireEvent.click(screen.getByRole("button", { name: /^Browse add-ons/ }));
    await waitFor(() => expect([...document.querySelectorAll(".addon .badge")].map((badge) => badge.textContent)).toEqual(badges));
    // The probe's answer has long arrived: a page that did not check its ok would have read by now.
    await new Promise((resolve) => setTimeout(resolve, 20));
    const expected = snapshot.ok ? [{ id: "local", endpoint: "http://127.0.0.1:7437", action: "list", addon: null, device: null }] : [];
    expect(shell.callsOf("cabinet_addons")).toEqual(expected);
  });

  it("shows Settings this PC's Core by the built-in probe, then by the saved connection, and stays there", async () => {
    seed([desk]);
    shell.answers.set("cabinet_snapshot", (args) =>
      args.id === "local" ? { ...snapshotOk, health: { ok: true, version: "1.4.0" } } : { ok: false, latencyMs: null, error: "Refused." },
    );
    shell.answers.set("connect_cabinet", () => snapshotOk);
    shell.answers.set("cabinet_addons", () => ({ data: [] }));
    render(<App />);
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    await waitFor(() => expect(document.querySelector("#core .badge")!.textContent).toBe("v1.4.0"));
    expect(screen.queryByText("Installed version")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Use Palvane on this PC" }));
    await waitFor(() => expect(screen.getByText("Installed version").nextElementSibling!.textContent).toBe("1.4.0"));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Settings");
    expect(localStorage.getItem(ACTIVE_KEY)).toBe("local");
    expect(document.getElementById("search-by-meaning")).toBeTruthy();
  });

  it("uses this PC, or explains why it cannot", async () => {
    shell.answers.set("connect_cabinet", () => {
      throw "Could not reach 127.0.0.1:7437.";
    });
    render(<App />);
    fireEvent.click(screen.getByRole("button", { name: /^Use Palvane on this PC/ }));
    await waitFor(() =>
      expect(screen.getByRole("alert").textContent).toBe(
        "Palvane Core is not available on this computer. Install or start Core, then try again. Could not reach 127.0.0.1:7437.",
      ),
    );
    shell.answers.set("connect_cabinet", () => snapshotOk);
    fireEvent.click(screen.getByRole("button", { name: /^Use Palvane on this PC/ }));
    await waitFor(() => expect(screen.getByRole("heading").textContent).toBe("On this PC"));
    expect(shell.callsOf("connect_cabinet")[1]).toEqual({ id: "local", endpoint: "http://127.0.0.1:7437", auth: null, keepCredentials: false });
    await waitFor(() =>
      expect(JSON.parse(localStorage.getItem(CONNECTIONS_KEY)!)).toEqual([
        { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" },
      ]),
    );
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("App pages of a Tabulet and of the agents", () => {
  const invoices = { name: "invoices", state: "ready", items: { files: 14 }, index: { rows: 320, builtAt: "2026-01-05T09:30:00.000Z" } };

  it("opens a Tabulet from the list and keeps its record when a refresh no longer lists it", async () => {
    seed([desk]);
    let listed: unknown[] = [invoices];
    shell.answers.set("cabinet_snapshot", () => ({ ...snapshotOk, health: { ok: true, storage: { ok: true }, tabulet: { enabled: true } } }));
    shell.answers.set("cabinet_tabulet", (args) =>
      args.action === "list" ? { data: listed, meta: { enabled: true } } : { data: { tables: [{ name: "lines", rows: 2, columns: [] }] } },
    );
    render(<App />);
    fireEvent.click(screen.getByRole("button", { name: /^Cabinets/ }));
    fireEvent.click(await screen.findByRole("button", { name: /^invoices/ }));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("invoices");
    expect(screen.getByText("TABULET · Desk")).toBeTruthy();
    await waitFor(() => expect(screen.getByText("lines")).toBeTruthy());
    expect(shell.callsOf("cabinet_tabulet").at(-1)).toEqual({ id: "d1", endpoint: "http://10.0.0.2:7437", action: "schema", name: "invoices" });

    listed = [];
    const deskLists = () => shell.callsOf("cabinet_tabulet").filter((args) => args.action === "list" && args.id === "d1").length;
    const lists = deskLists();
    fireEvent.click(screen.getByRole("button", { name: "Refresh cabinets" }));
    await waitFor(() => expect(deskLists()).toBe(lists + 1));
    await waitFor(() => expect(screen.getByRole("button", { name: "Refresh cabinets" })).toHaveProperty("disabled", false));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("invoices");
    expect(screen.getByText("320")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Cabinets" }));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Cabinets");
  });

  it("shows the agents of the latest scan, and the rescan as busy while it runs", async () => {
    const scans: ((value: unknown[]) => void)[] = [];
    shell.answers.set("agent_status", () => new Promise((resolve) => scans.push(resolve)));
    seed([desk]);
    render(<App />);
    fireEvent.click(screen.getByRole("button", { name: /^Agents/ }));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Agents");
    expect(screen.getByRole("button", { name: "Rescan agents" })).toHaveProperty("disabled", true);
    scans.forEach((resolve) => resolve([{ name: "Codex", status: "Not found", entries: 0 }]));
    await waitFor(() => expect(screen.getByRole("button", { name: "Rescan agents" })).toHaveProperty("disabled", false));
    expect(screen.getByRole("button", { name: /^Codex/ }).textContent).toBe("CodexNot found");
    expect(screen.getByRole("button", { name: "Home" })).toBeTruthy();
  });
});

describe("App keeps the user's work when answers come late", () => {
  const type = (label: string, value: string) => fireEvent.input(screen.getByLabelText(label), { target: { value } });
  const submit = () => fireEvent.submit(document.querySelector("form.connection-form")!);
  const title = () => screen.getByRole("heading", { level: 1 }).textContent;
  const saved = () => JSON.parse(localStorage.getItem(CONNECTIONS_KEY) ?? "[]") as Record<string, unknown>[];
  // Settles every answer given so far and what the page does with it.
  const flush = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));

  function newForm(name: string, endpoint: string) {
    fireEvent.click(screen.getByRole("button", { name: "Palvane home" }));
    if (screen.queryByRole("button", { name: /^Connect to another computer/ })) {
      fireEvent.click(screen.getByRole("button", { name: /^Connect to another computer/ }));
    } else {
      fireEvent.click(screen.getByRole("button", { name: /^Cabinets/ }));
      fireEvent.click(screen.getByRole("button", { name: "Connect another cabinet" }));
    }
    type("Name", name);
    type("API address", endpoint);
  }

  it("a new connection's form left while it checks: a late success is saved where the user is, a late failure drops", async () => {
    const attempts = [deferred<unknown>(), deferred<unknown>(), deferred<unknown>()];
    shell.answers.set("connect_cabinet", () => attempts[shell.callsOf("connect_cabinet").length - 1]!.promise);
    render(<App />);
    newForm("Lab", "http://10.0.0.9:7437");
    submit();
    fireEvent.click(screen.getByRole("button", { name: "Cabinets" }));
    newForm("Attic", "http://10.0.0.8:7437");
    submit();
    fireEvent.click(screen.getByRole("button", { name: "Cabinets" }));
    newForm("Shed", "");
    expect(shell.callsOf("connect_cabinet").map((args) => args.endpoint)).toEqual(["http://10.0.0.9:7437", "http://10.0.0.8:7437"]);

    attempts[1]!.reject("Connection refused.");
    attempts[0]!.resolve(snapshotOk);
    await waitFor(() => expect(saved().map((entry) => entry.name)).toEqual(["Lab"]));
    await flush();
    expect(title()).toBe("Connect a cabinet");
    expect((screen.getByLabelText("Name") as HTMLInputElement).value).toBe("Shed");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(saved()).toEqual([{ id: shell.callsOf("connect_cabinet")[0]!.id, name: "Lab", endpoint: "http://10.0.0.9:7437", kind: "memory", authenticated: false }]);
  });

  it.each([
    ["an edit saved again through a new form meanwhile: the older answer does not overwrite it", "edit"],
    ["the same cabinet entered again in a new form meanwhile: no second entry, and its credential is forgotten", "again"],
  ])("%s", async (_, way) => {
    const late = deferred<unknown>();
    shell.answers.set("connect_cabinet", () => (shell.callsOf("connect_cabinet").length === 1 ? late.promise : snapshotOk));
    shell.answers.set("forget_cabinet", () => null);
    if (way === "edit") {
      seed([desk]);
    }
    render(<App />);
    if (way === "edit") {
      openCabinet("Desk");
      fireEvent.click(screen.getByRole("button", { name: "Edit connection" }));
      type("Name", "Desk A");
      submit();
      fireEvent.click(screen.getByRole("button", { name: "Cabinet" }));
      fireEvent.click(screen.getByRole("button", { name: "Edit connection" }));
      type("Name", "Desk B");
    } else {
      newForm("Lab", "http://10.0.0.9:7437");
      fireEvent.change(screen.getByLabelText("Authentication"), { target: { value: "bearer" } });
      type("Cabinet token", "tok-1");
      submit();
      fireEvent.click(screen.getByRole("button", { name: "Cabinets" }));
      newForm("Lab", "http://10.0.0.9:7437");
    }
    submit();
    const kept = way === "edit" ? "Desk B" : "Lab";
    await waitFor(() => expect(title()).toBe(kept));
    const [first, second] = shell.callsOf("connect_cabinet");
    late.resolve(snapshotOk);
    await flush();
    expect(title()).toBe(kept);
    expect(saved().map((entry) => [entry.id, entry.name])).toEqual([[second!.id, kept]]);
    expect(shell.callsOf("forget_cabinet")).toEqual(way === "edit" ? [] : [{ id: first!.id, endpoint: "http://10.0.0.9:7437" }]);
  });

  it.each([
    ["the home page's door, the user gone to Settings", "home", "Settings"],
    ["Settings' button, the user gone home", "settings", "Let's Get Palvane"],
  ])("uses this PC from %s: connected, and the page stays", async (_, from, stays) => {
    const connected = deferred<unknown>();
    shell.answers.set("connect_cabinet", () => connected.promise);
    shell.answers.set("cabinet_snapshot", (args) => (args.id === "local" ? snapshotOk : snapshotOk));
    shell.answers.set("cabinet_addons", () => ({ data: [] }));
    shell.answers.set("sharing_status", () => null);
    shell.answers.set("companion_update_check", () => ({ status: "up-to-date", current: "0.2.1" }));
    shell.answers.set("core_layout", () => ({ packaged: true }));
    render(<App />);
    if (from === "home") {
      fireEvent.click(screen.getByRole("button", { name: /^Use Palvane on this PC/ }));
      fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    } else {
      fireEvent.click(screen.getByRole("button", { name: "Settings" }));
      await waitFor(() => expect(document.querySelector("#core .badge")!.textContent).toBe("v?"));
      fireEvent.click(screen.getByRole("button", { name: "Use Palvane on this PC" }));
      fireEvent.click(screen.getByRole("button", { name: "Palvane home" }));
    }
    connected.resolve(snapshotOk);
    await waitFor(() => expect(saved()).toEqual([{ id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" }]));
    await flush();
    expect(title()).toBe(stays);
    expect(localStorage.getItem(ACTIVE_KEY)).toBe("local");
  });

  it("an install from Settings with nothing saved, left while it runs: this PC is connected and the page stays", async () => {
    const install = deferred<unknown>();
    shell.answers.set("cabinet_snapshot", () => ({ ok: false, latencyMs: null, error: "Connection refused." }));
    shell.answers.set("core_update_status", () => ({ status: "not-installed" }));
    shell.answers.set("core_layout", () => ({ packaged: true }));
    shell.answers.set("core_install", () => install.promise);
    shell.answers.set("connect_cabinet", () => snapshotOk);
    shell.answers.set("sharing_status", () => null);
    shell.answers.set("companion_update_check", () => ({ status: "up-to-date", current: "0.2.1" }));
    render(<App />);
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    fireEvent.click(await screen.findByRole("button", { name: "Install Palvane Core" }));
    fireEvent.click(screen.getByRole("button", { name: "Palvane home" }));
    install.resolve("Palvane Core v1.4.0 is running.");
    await waitFor(() => expect(saved().map((entry) => entry.id)).toEqual(["local"]));
    await flush();
    expect(title()).toBe("Let's Get Palvane");
    expect(shell.callsOf("connect_cabinet")).toEqual([{ id: "local", endpoint: "http://127.0.0.1:7437", auth: null, keepCredentials: false }]);
  });

  it("Disconnect removes an entry whose address the native rule refuses, and says why its credential stays", async () => {
    seed([{ id: "old", name: "Old", endpoint: "127.0.0.1:7437", kind: "memory", authenticated: true }, desk]);
    shell.answers.set("forget_cabinet", (args) => {
      if (args.id === "old") {
        throw "Enter an http:// or https:// address.";
      }
      return null;
    });
    render(<App />);
    openCabinet("Old");
    disconnect();
    await waitFor(() => expect(saved().map((entry) => entry.id)).toEqual(["d1"]));
    expect(title()).toBe("Cabinets");
    expect(screen.getByRole("alert").textContent).toBe("Enter an http:// or https:// address.");
    expect(localStorage.getItem(ACTIVE_KEY)).toBe("d1");
  });

  it("keeps a saved list it cannot read under a key of its own before starting with the empty list", async () => {
    localStorage.setItem(CONNECTIONS_KEY, '[{"id":"d1","name":"Desk"');
    render(<App />);
    await waitFor(() => expect(localStorage.getItem(CONNECTIONS_KEY)).toBe("[]"));
    expect(localStorage.getItem(UNREADABLE_CONNECTIONS_KEY)).toBe('[{"id":"d1","name":"Desk"');
  });

  it("overlapping agent scans: Rescan stays disabled while any runs, and an older list does not replace the newest", async () => {
    const scans: ((list: unknown[]) => void)[] = [];
    shell.answers.set("agent_status", () => new Promise((resolve) => scans.push(resolve)));
    seed([desk]);
    render(<App />);
    fireEvent.click(screen.getByRole("button", { name: /^Agents/ }));
    await waitFor(() => expect(scans).toHaveLength(2));
    scans[1]!([{ name: "Codex", status: "Not configured", entries: 0 }]);
    await flush();
    expect(screen.getByRole("button", { name: /^Codex/ })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Rescan agents" })).toHaveProperty("disabled", true);
    scans[0]!([{ name: "Cursor", status: "Not found", entries: 0 }]);
    await waitFor(() => expect(screen.getByRole("button", { name: "Rescan agents" })).toHaveProperty("disabled", false));
    expect(screen.getByRole("button", { name: /^Codex/ })).toBeTruthy();
    expect(screen.queryByRole("button", { name: /^Cursor/ })).toBeNull();
  });
});
