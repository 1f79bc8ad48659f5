import { cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { useState } from "preact/hooks";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { CabinetSnapshot } from "../src/lib/cabinetState";
import type { Connection } from "../src/lib/connections";
import type { CoreUpdateStatus } from "../src/lib/frame";
import { SettingsPage } from "../src/pages/SettingsPage";
import { deferred } from "./support/deferred";
import { FakeShell } from "./support/fakeShell";
import { settle } from "./support/fakeTimers";

let shell: FakeShell;

beforeEach(() => {
  vi.useFakeTimers();
  shell = new FakeShell();
  shell.answers.set("sharing_status", () => null);
  shell.answers.set("companion_update_check", () => ({ status: "up-to-date", current: "0.2.1", latest: "0.2.1", notes: null, detail: "v0.2.1 is the latest Companion." }));
  window.__PALVANE__ = { invoke: shell.invoke };
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
  delete window.__PALVANE__;
});

const local: Connection = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };
const healthy: CabinetSnapshot = { ok: true, latencyMs: 4, health: { ok: true, version: "1.2.0" }, error: null };
const silent: CabinetSnapshot = { ok: false, latencyMs: null, error: "Connection refused." };
const layout = { home: "/home/a/.palvane", cabinet: "/home/a/Palvane/Cabinet", installed: true, packaged: true };
const notInstalled: CoreUpdateStatus = { status: "not-installed", installed: null, latest: "1.2.0", detail: "Core is not installed on this computer." };

interface HarnessProps {
  connection?: Connection;
  snapshot?: CabinetSnapshot;
  update?: CoreUpdateStatus;
  log?: string[];
  focus?: string;
}

// Holds the Core update status the way App does, so the page's own updates show.
function Harness({ connection, snapshot, update, log = [], focus = "" }: HarnessProps) {
  const [coreUpdate, setCoreUpdate] = useState(update);
  return (
    <SettingsPage
      localConnection={connection}
      localSnapshot={snapshot}
      coreUpdate={coreUpdate}
      setCoreUpdate={setCoreUpdate}
      addLocal={() => log.push("addLocal")}
      openAddons={() => log.push("openAddons")}
      changed={() => log.push("changed")}
      focus={focus}
    />
  );
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const lines = () => [...document.querySelectorAll("#core .detail-line")].map((line) => [...line.children].map((cell) => cell.textContent).join(": "));
const statusTexts = () => screen.queryAllByRole("status").map((element) => element.textContent);
const alerts = () => screen.queryAllByRole("alert").map((element) => element.textContent);

describe("the Core card without Core", () => {
  it("shows each progress text as the label until the install ends, then the result; the subscription ends with the block", async () => {
    shell.answers.set("core_layout", () => layout);
    const install = deferred<unknown>();
    shell.answers.set("core_install", () => install.promise);
    const status = deferred<unknown>();
    shell.answers.set("core_update_status", () => status.promise);
    const log: string[] = [];
    render(<Harness snapshot={silent} update={notInstalled} log={log} />);
    await settle();
    expect(document.querySelector("#core")!.className).toBe("settings-section core-card needs-core");
    expect(document.querySelector("#core .section-help")!.textContent).toMatch(/ needs no administrator rights\. Your cabinet will be \/home\/a\/Palvane\/Cabinet\.$/);
    expect(shell.callsOf("plugin:event|listen")).toEqual([{ event: "core-install", target: { kind: "Any" }, handler: expect.any(Number) }]);

    shell.emit("core-install", "Not this block's install…");
    await settle();
    expect(button("Install Palvane Core")).toHaveProperty("disabled", false);

    fireEvent.click(button("Install Palvane Core"));
    await settle();
    expect(button("Starting…")).toHaveProperty("disabled", true);
    expect(statusTexts()).toEqual(["This downloads about 2 MB, plus about 35 MB for Node.js if this PC does not have it."]);
    shell.emit("core-install", "Reading the Palvane release channel…");
    await settle();
    expect(button("Reading the Palvane release channel…")).toHaveProperty("disabled", true);
    shell.emit("core-install", { text: "not a text" });
    shell.emit("core-install", "");
    await settle();
    expect(button("Reading the Palvane release channel…")).toHaveProperty("disabled", true);
    shell.emit("core-install", "Waiting for Palvane Core to start…");
    await settle();
    expect(button("Waiting for Palvane Core to start…")).toHaveProperty("disabled", true);

    const result = "Palvane Core v1.2.0 is running. Data: /home/a/Palvane/Cabinet. Node.js: /usr/bin/node.";
    install.resolve(result);
    await settle();
    expect(button("Install Palvane Core")).toHaveProperty("disabled", false);
    expect(statusTexts()).toEqual([result]);
    expect(shell.callsOf("core_update_status")).toEqual([{ endpoint: "http://127.0.0.1:7437" }]);
    expect(log).toEqual(["changed", "addLocal"]);
    expect(shell.callsOf("plugin:event|unlisten")).toEqual([]);

    // The status that comes back in its own time says Core is there: the install block leaves.
    status.resolve({ status: "up-to-date", installed: "1.2.0", latest: "1.2.0", detail: "v1.2.0 is the latest published Core." });
    await settle();
    expect(screen.queryByRole("button", { name: /Install/ })).toBeNull();
    expect(button("Connect to Palvane on this PC")).toBeTruthy();
    expect(shell.callsOf("plugin:event|unlisten")).toEqual([{ event: "core-install", eventId: 40 }]);
  });

  it("shows a refused install's text as it comes; a failed layout read or docs link shows nothing", async () => {
    shell.answers.set("core_layout", () => Promise.reject("Cannot read the task."));
    shell.answers.set("core_install", () => Promise.reject("A Core install or update is already running."));
    shell.answers.set("open_console", () => Promise.reject("No browser could be started."));
    const log: string[] = [];
    render(<Harness snapshot={silent} update={notInstalled} log={log} />);
    await settle();
    expect(document.querySelector("#core .section-help")!.textContent).toMatch(/needs no administrator rights\.$/);
    fireEvent.click(button("Install Palvane Core"));
    await settle();
    expect(alerts()).toEqual(["A Core install or update is already running."]);
    expect(button("Install Palvane Core")).toHaveProperty("disabled", false);
    expect(log).toEqual([]);

    fireEvent.click(button("Other ways to install"));
    await settle();
    expect(button("Other ways to install").textContent).toBe("Other ways to install ");
    expect(shell.callsOf("open_console")).toEqual([{ endpoint: "https://maker.test/docs/install" }]);
    expect(alerts()).toEqual(["A Core install or update is already running."]);
  });

  it.each<[string, Connection | undefined, CabinetSnapshot | undefined, string, string]>([
    ["a Core running unconnected", undefined, { ...healthy, ok: false }, "Use Palvane on this PC", "v1.2.0"],
    ["a Core installed but silent", undefined, silent, "Connect to Palvane on this PC", "Not found"],
    ["nothing known yet", undefined, undefined, "Connect to Palvane on this PC", "Checking"],
  ])("offers this PC's Core: %s", async (_, connection, snapshot, offer, badge) => {
    const log: string[] = [];
    render(<Harness connection={connection} snapshot={snapshot} update={{ status: "unknown", detail: "?" }} log={log} />);
    fireEvent.click(button(offer));
    expect(log).toEqual(["addLocal"]);
    expect(document.querySelector("#core .badge")!.textContent).toBe(badge);
    expect(document.getElementById("search-by-meaning")).toBeNull();
  });
});

describe("the management view", () => {
  beforeEach(() => {
    shell.answers.set("core_layout", () => layout);
    shell.answers.set("cabinet_addons", () => ({ data: [] }));
  });

  it("downloads, then applies; a failed update says Unknown with its text and keeps the version", async () => {
    const check = deferred<unknown>();
    shell.answers.set("core_update_check", () => check.promise);
    const apply = deferred<unknown>();
    shell.answers.set("core_update_apply", () => apply.promise);
    const log: string[] = [];
    const available = { status: "available", installed: "1.2.0", latest: "1.3.0", notes: null, detail: "v1.3.0 is available (core-1.3.0.zip); it has not been downloaded." };
    render(<Harness connection={local} snapshot={healthy} update={available} log={log} />);
    await settle();
    expect(document.querySelector("#core")!.className).toBe("settings-section core-card is-ready");
    expect(lines()).toEqual(["Installed version: 1.2.0", "Service: Ready", "Updates: Available · v1.3.0 published"]);
    const download = button("Download v1.3.0");
    expect([download.className, download.querySelector("svg") !== null]).toEqual(["primary-button", true]);
    fireEvent.click(download);
    await settle();
    expect(button("Downloading…")).toHaveProperty("disabled", true);
    expect(shell.callsOf("core_update_check")).toEqual([{ endpoint: "http://127.0.0.1:7437" }]);

    check.resolve({ ...available, status: "ready", notes: "<b>Faster</b> recall.", detail: "v1.3.0 downloaded and verified." });
    await settle();
    expect(lines().at(-1)).toBe("Updates: Ready to install · v1.3.0 published");
    expect(button("Check for updates").className).toBe("soft-button full-button");
    const notes = screen.getByText("<b>Faster</b> recall.");
    expect(notes.children).toHaveLength(0);
    fireEvent.click(button("Click to update · v1.3.0"));
    await settle();
    expect([button("Updating…"), button("Check for updates")].map((element) => element.hasAttribute("disabled"))).toEqual([true, true]);
    expect(shell.callsOf("core_update_apply")).toEqual([{ endpoint: "http://127.0.0.1:7437", version: "1.3.0" }]);
    expect(log).toEqual([]);

    apply.reject("Core v1.3.0 did not start; rolled back to v1.2.0.");
    await settle();
    expect(lines().at(-1)).toBe("Updates: Unknown · v1.3.0 published");
    expect(statusTexts()).toEqual(["Core v1.3.0 did not start; rolled back to v1.2.0."]);
    expect(screen.queryByRole("button", { name: /Click to update/ })).toBeNull();
    expect(log).toEqual(["changed"]);
  });

  it("a refused check leaves just Unknown and its text", async () => {
    shell.answers.set("core_update_check", () => Promise.reject("Cannot reach the release channel."));
    render(<Harness connection={local} snapshot={silent} update={{ status: "up-to-date", installed: "1.2.0", latest: "1.2.0", detail: "v1.2.0 is the latest published Core." }} />);
    await settle();
    expect(lines()).toEqual(["Installed version: Unavailable", "Service: Offline", "Updates: Up to date"]);
    fireEvent.click(button("Check for updates"));
    await settle();
    expect(lines().at(-1)).toBe("Updates: Unknown");
    expect(statusTexts()).toEqual(["Cannot reach the release channel."]);
    expect(document.getElementById("search-by-meaning")).toBeNull();
  });

  it("uninstalls only behind the exact word when the cabinet goes too, and stays open when refused", async () => {
    const answers = [Promise.reject("A Core install or update is running."), Promise.resolve("Palvane Core, its settings and the cabinet at /home/a/Palvane/Cabinet were deleted.")];
    answers[0]!.catch(() => undefined);
    shell.answers.set("core_uninstall", () => answers.shift());
    shell.answers.set("core_update_status", () => notInstalled);
    const log: string[] = [];
    const update = { status: "up-to-date", latest: "1.2.0", detail: "" };
    const { rerender } = render(<Harness connection={local} snapshot={healthy} update={update} log={log} />);
    await settle();
    fireEvent.click(button("Uninstall Palvane Core…"));
    expect(screen.getByText(/^Stops Palvane Core/).textContent).toContain("Your cabinet at /home/a/Palvane/Cabinet and settings are kept");
    const tick = () => fireEvent.click(screen.getByRole("checkbox", { name: /^Also delete my cabinet/ }));
    const field = () => screen.queryByRole("textbox", { name: "Type DELETE to confirm" }) as HTMLInputElement | null;
    const type = (text: string) => fireEvent.input(field()!, { target: { value: text } });
    tick();
    // Spell checking is a property the test document lacks; the web view has it.
    expect([field()!.placeholder, field()!.getAttribute("autocomplete")]).toEqual(["DELETE", "off"]);
    type("delete");
    expect(button("Uninstall and delete data")).toHaveProperty("disabled", true);
    type("DELETE");
    tick();
    expect(field()).toBeNull();
    expect(button("Uninstall Core")).toHaveProperty("disabled", false);
    tick();
    expect(field()!.value).toBe("");
    type("DELETE");
    fireEvent.click(button("Uninstall and delete data"));
    await settle();
    expect(alerts()).toEqual(["A Core install or update is running."]);
    fireEvent.click(button("Uninstall and delete data"));
    await settle();
    expect(shell.callsOf("core_uninstall")).toEqual([
      { removeData: true, confirm: "DELETE" },
      { removeData: true, confirm: "DELETE" },
    ]);
    expect(statusTexts().at(-1)).toBe("Palvane Core, its settings and the cabinet at /home/a/Palvane/Cabinet were deleted.");
    expect(log).toEqual(["changed"]);
    // The status read again and the next refresh find the Core gone: the card offers the install.
    rerender(<Harness connection={local} snapshot={silent} update={update} log={log} />);
    expect(button("Install Palvane Core")).toBeTruthy();
  });

  it("keeps the cabinet choice and the DELETE field fixed while Removing…", async () => {
    const removal = deferred<unknown>();
    shell.answers.set("core_uninstall", () => removal.promise);
    shell.answers.set("core_update_status", () => notInstalled);
    render(<Harness connection={local} snapshot={healthy} update={{ status: "up-to-date", latest: "1.2.0", detail: "" }} />);
    await settle();
    fireEvent.click(button("Uninstall Palvane Core…"));
    const box = () => screen.getByRole("checkbox", { name: /^Also delete my cabinet/ }) as HTMLInputElement;
    const field = () => screen.getByRole("textbox", { name: "Type DELETE to confirm" }) as HTMLInputElement;
    fireEvent.click(box());
    fireEvent.input(field(), { target: { value: "DELETE" } });
    expect([box().disabled, field().disabled]).toEqual([false, false]);
    fireEvent.click(button("Uninstall and delete data"));
    await settle();
    expect(button("Removing…")).toHaveProperty("disabled", true);
    expect([box().disabled, field().disabled]).toEqual([true, true]);
    removal.reject("A Core install or update is running.");
    await settle();
    expect([box().disabled, field().disabled, box().checked, field().value]).toEqual([false, false, true, "DELETE"]);
  });

  it("offers no uninstall for a Core not installed as a package, once the layout says so", async () => {
    const read = deferred<unknown>();
    shell.answers.set("core_layout", () => read.promise);
    render(<Harness connection={local} snapshot={healthy} update={{ status: "development", detail: "Development build." }} />);
    await settle();
    expect(button("Uninstall Palvane Core…")).toBeTruthy();
    read.resolve({ ...layout, packaged: false });
    await settle();
    expect(screen.queryByRole("button", { name: /Uninstall/ })).toBeNull();
    expect(document.querySelector(".core-uninstall")).toBeNull();
  });
});

describe("the rest of the page", () => {
  it("leads to the add-ons and draws the search section only for a connected, answering Core", async () => {
    shell.answers.set("core_layout", () => layout);
    shell.answers.set("cabinet_addons", () => ({ data: [] }));
    const log: string[] = [];
    render(<Harness connection={local} snapshot={healthy} log={log} />);
    await settle();
    expect(screen.getAllByRole("heading").map((heading) => heading.textContent)).toEqual(["Settings", "Palvane Core", "Search by meaning", "Add-ons", "Share this cabinet"]);
    expect(document.querySelector(".eyebrow")!.textContent).toBe("THIS COMPUTER");
    fireEvent.click(button(/^Browse add-ons/));
    expect(log).toEqual(["openAddons"]);
  });

  it.each([
    ["search-by-meaning", "wheel"],
    ["core", "pointerdown"],
    ["companion", "keydown"],
    ["search-by-meaning", "touchstart"],
  ])("keeps %s at the top while late reads change the page, until a %s of the person", async (focus, taking) => {
    const scrolled: string[] = [];
    vi.spyOn(Element.prototype, "scrollIntoView").mockImplementation(function (this: Element) {
      scrolled.push(this.id);
    });
    const layoutRead = deferred<unknown>();
    shell.answers.set("core_layout", () => layoutRead.promise);
    const firstRecord = deferred<unknown>();
    shell.answers.set("cabinet_addons", () => firstRecord.promise);
    render(<Harness connection={local} snapshot={healthy} focus={focus} />);
    await settle();
    expect(scrolled.length).toBeGreaterThan(0);
    expect(new Set(scrolled)).toEqual(new Set([focus]));

    // The Core layout ends late and takes the uninstall line away from above every section but the card.
    expect(screen.queryByRole("button", { name: /^Uninstall Palvane Core/ })).not.toBeNull();
    scrolled.length = 0;
    layoutRead.resolve({ ...layout, packaged: false });
    await settle();
    expect(screen.queryByRole("button", { name: /^Uninstall Palvane Core/ })).toBeNull();
    expect(scrolled.at(-1)).toBe(focus);

    window.dispatchEvent(new Event(taking));
    scrolled.length = 0;
    const before = document.getElementById("search-by-meaning")!.textContent;
    firstRecord.resolve({ data: [{ id: "embeddings", state: "off", supported: true, info: {} }] });
    await settle();
    expect(document.getElementById("search-by-meaning")!.textContent).not.toBe(before);
    expect(scrolled).toEqual([]);
  });

  it("moves nothing when no section is asked for", async () => {
    const scrollIntoView = vi.spyOn(Element.prototype, "scrollIntoView").mockImplementation(() => undefined);
    shell.answers.set("core_layout", () => layout);
    shell.answers.set("cabinet_addons", () => ({ data: [{ id: "embeddings", state: "off", supported: true, info: {} }] }));
    render(<Harness connection={local} snapshot={healthy} />);
    await settle();
    expect(scrollIntoView).not.toHaveBeenCalled();
  });
});
