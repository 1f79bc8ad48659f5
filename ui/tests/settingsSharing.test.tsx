import { cleanup, fireEvent, render, screen, within } from "@testing-library/preact";
import { render as draw } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { CabinetSnapshot } from "../src/lib/cabinetState";
import type { Connection } from "../src/lib/connections";
import { SettingsPage } from "../src/pages/SettingsPage";
import { deferred } from "./support/deferred";
import { FakeShell } from "./support/fakeShell";
import { advance, settle } from "./support/fakeTimers";

let shell: FakeShell;
let clipboard: { writeText: ReturnType<typeof vi.fn> };

beforeEach(() => {
  vi.useFakeTimers();
  shell = new FakeShell();
  shell.answers.set("core_layout", () => ({ home: "/home/a/.palvane", cabinet: "/home/a/Palvane/Cabinet", installed: true, packaged: true }));
  shell.answers.set("cabinet_addons", () => ({ data: [] }));
  shell.answers.set("companion_update_check", () => upToDate);
  window.__PALVANE__ = { invoke: shell.invoke };
  clipboard = { writeText: vi.fn(() => Promise.resolve()) };
  Object.defineProperty(navigator, "clipboard", { value: clipboard, configurable: true });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__PALVANE__;
});

const local: Connection = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };
const healthy: CabinetSnapshot = { ok: true, latencyMs: 4, health: { ok: true, version: "1.4.0" }, error: null };
const silent: CabinetSnapshot = { ok: false, latencyMs: null, error: "Connection refused." };

const notShared = { active: false, pairingOpen: false, code: null, addresses: [], port: 7437, expiresAt: null, pairedClients: 0 };
const pairing = { ...notShared, active: true, pairingOpen: true, code: "042519", expiresAt: null };
const shared = { ...notShared, active: true, addresses: ["http://192.168.1.20:7437"], pairedClients: 1 };
const upToDate = { status: "up-to-date", current: "0.2.1", latest: "0.2.1", notes: null, detail: "v0.2.1 is the latest Companion." };
const available = { status: "available", current: "0.2.1", latest: "0.2.2", notes: "<b>Faster</b> start.", detail: "Companion v0.2.2 is available." };

function page(connection: Connection | undefined, snapshot: CabinetSnapshot | undefined, log: string[] = []) {
  return (
    <SettingsPage
      localConnection={connection}
      localSnapshot={snapshot}
      coreUpdate={undefined}
      setCoreUpdate={() => undefined}
      addLocal={() => log.push("addLocal")}
      openAddons={() => undefined}
      changed={() => undefined}
      focus=""
    />
  );
}

const section = () => screen.queryByRole("heading", { name: "Share this cabinet" })?.closest("section") ?? null;
const button = (name: string | RegExp) => screen.getByRole("button", { name });
const alerts = () => screen.queryAllByRole("alert").map((element) => element.textContent);
const sharingCalls = () => shell.calls.filter((call) => /sharing/.test(call.command));

describe("the sharing section", () => {
  it("shows the pairing code, its address and expiry, and copies the invitation for 1.5 seconds", async () => {
    shell.answers.set("sharing_status", () => pairing);
    render(page(local, healthy));
    await settle();
    const code = screen.getByRole("group", { name: "Pairing code 042519" });
    expect(code.textContent).toBe("PAIRING CODE042519");
    expect(section()!.querySelector(".share-address")!.textContent).toBe("Port 7437");
    expect(screen.getByText(/^Enter this code/).textContent).toBe(
      "Enter this code on the other computer before it expires. Its registered connection remains available afterward.",
    );

    fireEvent.click(button("Copy invite"));
    await settle();
    expect(clipboard.writeText.mock.calls).toEqual([["http://this-computer:7437\n042519"]]);
    expect(button("Copied").querySelector("svg")).not.toBeNull();
    await advance(1_499);
    expect(button("Copied")).toBeTruthy();
    await advance(1);
    expect(button("Copy invite")).toBeTruthy();

    // A clipboard that refuses, or none at all, shows nothing.
    clipboard.writeText.mockImplementation(() => Promise.reject(new DOMException("Denied", "NotAllowedError")));
    fireEvent.click(button("Copy invite"));
    await settle();
    Object.defineProperty(navigator, "clipboard", { value: undefined, configurable: true });
    fireEvent.click(button("Copy invite"));
    await settle();
    expect(button("Copy invite")).toBeTruthy();
    expect(alerts()).toEqual([]);
  });

  it("shares for 3 minutes, opens another code, and stops, each button busy while it runs", async () => {
    shell.answers.set("sharing_status", () => notShared);
    const answers: ReturnType<typeof deferred<unknown>>[] = [];
    const hold = () => {
      const answer = deferred<unknown>();
      answers.push(answer);
      return answer.promise;
    };
    shell.answers.set("start_sharing", hold);
    shell.answers.set("stop_sharing", hold);
    render(page(local, healthy));
    await settle();
    expect(button("Share this cabinet").className).toBe("primary-button");

    fireEvent.click(button("Share this cabinet"));
    await settle();
    expect(button("Sharing…")).toHaveProperty("disabled", true);
    answers[0]!.resolve(shared);
    await settle();
    expect([...section()!.querySelectorAll(".detail-line")].map((line) => [...line.children].map((cell) => cell.textContent))).toEqual([
      ["Network access", "Shared"],
      ["Paired computers", "1"],
    ]);
    expect(section()!.querySelector(".share-address")!.textContent).toBe("http://192.168.1.20:7437");

    fireEvent.click(button("Allow another computer"));
    await settle();
    expect([button("Opening…"), button("Stop network sharing")].map((element) => element.hasAttribute("disabled"))).toEqual([true, true]);
    answers[1]!.resolve({ ...shared, pairingOpen: true, code: "771203" });
    await settle();
    expect(screen.getByRole("group", { name: "Pairing code 771203" })).toBeTruthy();

    const stop = button("Stop network sharing");
    expect([stop.className, stop.querySelector("svg") !== null]).toEqual(["soft-button danger full-button", true]);
    fireEvent.click(stop);
    await settle();
    answers[2]!.resolve(notShared);
    await settle();
    expect(button("Share this cabinet")).toHaveProperty("disabled", false);
    expect(sharingCalls().filter((call) => call.command !== "sharing_status")).toEqual([
      { command: "start_sharing", args: { endpoint: "http://127.0.0.1:7437", minutes: 3 } },
      { command: "start_sharing", args: { endpoint: "http://127.0.0.1:7437", minutes: 3 } },
      { command: "stop_sharing", args: { endpoint: "http://127.0.0.1:7437" } },
    ]);
  });

  it("takes a click on Share as soon as the section is drawn, before the page's effects have run", async () => {
    let status: unknown = notShared;
    shell.answers.set("sharing_status", () => status);
    shell.answers.set("start_sharing", () => (status = pairing));
    const root = document.body.appendChild(document.createElement("div"));
    try {
      draw(page(local, healthy), root);
      fireEvent.click(within(root).getByRole("button", { name: "Share this cabinet" }));
      await settle();
      expect(shell.callsOf("start_sharing")).toEqual([{ endpoint: "http://127.0.0.1:7437", minutes: 3 }]);
      expect(within(root).getByRole("group", { name: "Pairing code 042519" })).toBeTruthy();
    } finally {
      draw(null, root);
      root.remove();
    }
  });

  it("reads every 5 seconds while the page is shown, the section hidden or not, afresh on a new endpoint, and stops with the page", async () => {
    shell.answers.set("sharing_status", () => pairing);
    const moved = { ...local, endpoint: "http://localhost:7437" };
    const reads = () => shell.callsOf("sharing_status").map((args) => args.endpoint);
    const { rerender, unmount } = render(page(local, silent));
    await settle();
    expect(section()).toBeNull();
    expect(reads()).toEqual(["http://127.0.0.1:7437"]);
    await advance(4_999);
    expect(reads()).toHaveLength(1);
    await advance(1);
    expect(reads()).toHaveLength(2);

    rerender(page(local, healthy));
    await settle();
    expect(screen.getByRole("group", { name: "Pairing code 042519" })).toBeTruthy();
    await advance(3_000);
    rerender(page(moved, healthy));
    await settle();
    expect(reads()).toEqual(["http://127.0.0.1:7437", "http://127.0.0.1:7437", "http://localhost:7437"]);
    await advance(4_999);
    expect(reads()).toHaveLength(3);
    await advance(1);
    expect(reads().at(-1)).toBe("http://localhost:7437");

    unmount();
    await advance(20_000);
    expect(reads()).toHaveLength(4);
  });

  it("asks nothing without a saved connection on this PC and offers to use the Core there", async () => {
    const log: string[] = [];
    render(page(undefined, healthy, log));
    await advance(10_000);
    expect(section()!.querySelector(".section-help")!.textContent).toBe(
      "Palvane Core is not connected on this computer. Connecting does not install or create a cabinet.",
    );
    fireEvent.click(button("Use existing Palvane on this PC"));
    expect(log).toEqual(["addLocal"]);
    expect(sharingCalls()).toEqual([]);
  });

  it("a failed read empties the status; the next good read brings it back and clears the error", async () => {
    const refused = Promise.reject("Palvane Core is not running on this computer.");
    refused.catch(() => undefined);
    const reads: unknown[] = [pairing, refused, pairing];
    shell.answers.set("sharing_status", () => reads.shift());
    render(page(local, healthy));
    await settle();
    expect(screen.getByRole("group", { name: "Pairing code 042519" })).toBeTruthy();
    await advance(5_000);
    expect(button("Share this cabinet")).toBeTruthy();
    expect(alerts()).toEqual(["Palvane Core is not running on this computer."]);
    await advance(5_000);
    expect(screen.getByRole("group", { name: "Pairing code 042519" })).toBeTruthy();
    expect(alerts()).toEqual([]);
  });

  it("drops a read sent before a start answered; a refused start keeps the status and shows why", async () => {
    const read = deferred<unknown>();
    shell.answers.set("sharing_status", () => read.promise);
    const start = deferred<unknown>();
    shell.answers.set("start_sharing", () => start.promise);
    render(page(local, healthy));
    await settle();
    fireEvent.click(button("Share this cabinet"));
    start.resolve(pairing);
    await settle();
    read.resolve(notShared);
    await settle();
    expect(screen.getByRole("group", { name: "Pairing code 042519" })).toBeTruthy();

    shell.answers.set("sharing_status", () => shared);
    await advance(5_000);
    shell.answers.set("start_sharing", () => Promise.reject("Sharing can only be controlled on Palvane Core running on this computer."));
    fireEvent.click(button("Allow another computer"));
    await settle();
    expect(alerts()).toEqual(["Sharing can only be controlled on Palvane Core running on this computer."]);
    expect(button("Allow another computer")).toHaveProperty("disabled", false);
    expect(screen.getByText("Paired computers")).toBeTruthy();
  });
});

describe("the Companion section", () => {
  const companion = () => document.getElementById("companion")!;
  const helpLines = () => [...companion().querySelectorAll(".section-help")].map((line) => line.textContent);

  it("checks when the page opens and on its button, says up to date, and shows why it could not tell", async () => {
    const check = deferred<unknown>();
    shell.answers.set("companion_update_check", () => check.promise);
    render(page(undefined, undefined));
    await settle();
    expect(companion().className).toBe("settings-section companion-update");
    expect(button("Checking for Companion updates…")).toHaveProperty("disabled", true);
    check.resolve(upToDate);
    await settle();
    fireEvent.click(button("Companion v0.2.1 · up to date"));
    await settle();
    expect(shell.callsOf("companion_update_check")).toHaveLength(2);
    expect(helpLines()).toEqual([]);

    shell.answers.set("companion_update_check", () => Promise.reject("The Palvane shell is not available."));
    fireEvent.click(button("Companion v0.2.1 · up to date"));
    await settle();
    expect(button("Check for Companion updates").className).toBe("text-button");
    expect(helpLines()).toEqual(["The Palvane shell is not available."]);
    expect(alerts()).toEqual([]);
  });

  it("updates to the offered version; a refused update shows its text and offers the button again", async () => {
    shell.answers.set("companion_update_check", () => available);
    const apply = deferred<unknown>();
    shell.answers.set("companion_update_apply", () => apply.promise);
    render(page(undefined, undefined));
    await settle();
    const update = button("Click here to update Companion · v0.2.2");
    expect([update.className, update.querySelector("svg") !== null]).toEqual(["primary-button", true]);
    const notes = screen.getByText("<b>Faster</b> start.");
    expect(notes.children).toHaveLength(0);

    fireEvent.click(update);
    await settle();
    expect(button("Updating · Companion will restart…")).toHaveProperty("disabled", true);
    expect(shell.callsOf("companion_update_apply")).toEqual([{ version: "0.2.2" }]);
    apply.reject("The Companion download failed SHA-256 verification and was discarded.");
    await settle();
    expect(alerts()).toEqual(["The Companion download failed SHA-256 verification and was discarded."]);
    expect(button("Click here to update Companion · v0.2.2")).toHaveProperty("disabled", false);
  });
});
