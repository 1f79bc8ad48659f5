import { cleanup, fireEvent, render, screen, within } from "@testing-library/preact";
import { render as draw } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Connection } from "../src/lib/connections";
import { AddonsPage } from "../src/pages/AddonsPage";
import { deferred } from "./support/deferred";
import { FakeShell } from "./support/fakeShell";
import { advance, settle } from "./support/fakeTimers";

let shell: FakeShell;

beforeEach(() => {
  vi.useFakeTimers();
  shell = new FakeShell();
  window.__PALVANE__ = { invoke: shell.invoke };
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__PALVANE__;
});

const local: Connection = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };
const desk: Connection = { id: "d1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory" };

const search = (state: string, more: Record<string, unknown> = {}) => ({
  id: "embeddings",
  name: "Search by meaning",
  summary: "By meaning.",
  description: "A model.",
  state,
  enabled: state === "on",
  supported: true,
  downloadBytes: 2_400_000,
  info: { model: "mini" },
  ...more,
});
const tabulet = { id: "tabulet", name: "Tabulet", state: "on", enabled: true, supported: true, info: { boxes: 2, detail: "Ready" } };

const listCalls = () => shell.callsOf("cabinet_addons").filter((args) => args.action === "list");
const badges = () => [...document.querySelectorAll(".addon .badge")].map((badge) => badge.textContent);
const buttons = () => [...document.querySelectorAll("button")].map((button) => button.textContent);

// The list the fake answers, changed by the test between reads.
function answerList(initial: unknown[]) {
  let list = initial;
  shell.answers.set("cabinet_addons", (args) => (args.action === "list" ? { data: list } : { data: null }));
  return (next: unknown[]) => {
    list = next;
  };
}

describe("AddonsPage", () => {
  it("reads every 15 seconds, every 1.2 seconds while an add-on installs, and stops with the page", async () => {
    const setList = answerList([search("available")]);
    const { unmount } = render(<AddonsPage connection={local} changed={() => undefined} />);
    await settle();
    expect(listCalls()).toEqual([{ id: "local", endpoint: "http://127.0.0.1:7437", action: "list", addon: null, device: null }]);
    await advance(14_999);
    expect(listCalls()).toHaveLength(1);
    setList([search("installing", { job: { phase: "download", progress: { done: 1_000_000, total: 2_400_000 } } })]);
    await advance(1);
    expect(listCalls()).toHaveLength(2);
    expect(screen.getByRole("status").textContent).toBe("Working… · 1 MB of 2 MB");
    await advance(1_200);
    expect(listCalls()).toHaveLength(3);
    setList([search("on")]);
    await advance(1_200);
    expect(listCalls()).toHaveLength(4);
    await advance(1_200 * 5);
    expect(listCalls()).toHaveLength(4);
    await advance(15_000 - 1_200 * 5);
    expect(listCalls()).toHaveLength(5);
    unmount();
    await advance(60_000);
    expect(listCalls()).toHaveLength(5);
  });

  it("calls changed never on the first read, once for installing to on, once for a disable", async () => {
    const changed = vi.fn();
    const setList = answerList([search("installing"), tabulet]);
    render(<AddonsPage connection={local} changed={changed} />);
    await settle();
    await advance(1_200);
    expect(changed).not.toHaveBeenCalled();
    expect(screen.getByRole("status").textContent).toBe("Working…");

    setList([search("on"), tabulet]);
    await advance(1_200);
    expect(changed).toHaveBeenCalledTimes(1);
    await advance(15_000);
    expect(changed).toHaveBeenCalledTimes(1);

    shell.answers.set("cabinet_addons", (args) => {
      if (args.action === "disable") {
        setList([search("off"), tabulet]);
        return { data: search("off") };
      }
      return { data: [search("off"), tabulet] };
    });
    fireEvent.click(screen.getAllByRole("button", { name: "Turn off" })[0]!);
    await settle();
    expect(shell.callsOf("cabinet_addons").at(-2)).toEqual({ id: "local", endpoint: "http://127.0.0.1:7437", action: "disable", addon: "embeddings", device: null });
    expect(shell.callsOf("cabinet_addons").at(-1)?.action).toBe("list");
    expect(changed).toHaveBeenCalledTimes(2);
    expect(badges()).toEqual(["Off", "On"]);
    expect(buttons()).toEqual(["", "Turn on", "Turn off"]);
  });

  it("drops a reply older than the newest one applied", async () => {
    const replies = [deferred<unknown>(), deferred<unknown>()];
    shell.answers.set("cabinet_addons", () => replies[shell.callsOf("cabinet_addons").length - 1]!.promise);
    const changed = vi.fn();
    render(<AddonsPage connection={local} changed={changed} />);
    fireEvent.click(screen.getByRole("button", { name: "Refresh add-ons" }));
    replies[1]!.resolve({ data: [search("on")] });
    await settle();
    replies[0]!.resolve({ data: [search("installing")] });
    await settle();
    expect(badges()).toEqual(["On"]);
    expect(screen.queryByRole("status")).toBeNull();
    expect(changed).not.toHaveBeenCalled();
  });

  it("shows an action's refusal past the read that follows it, and keeps the cards of a good read past a bad one", async () => {
    const setList = answerList([search("available")]);
    render(<AddonsPage connection={local} changed={() => undefined} />);
    await settle();
    const list = shell.answers.get("cabinet_addons")!;
    const start = deferred<unknown>();
    shell.answers.set("cabinet_addons", (args) => (args.action === "install" ? start.promise : list(args)));
    fireEvent.click(screen.getByRole("button", { name: "Install · 2 MB" }));
    await settle();
    const starting = screen.getByRole("button", { name: "Starting…" });
    expect(starting).toHaveProperty("disabled", true);
    start.reject("Not enough space for the model.");
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Not enough space for the model.");
    expect(listCalls()).toHaveLength(2);
    expect(screen.getByRole("button", { name: "Install · 2 MB" })).toHaveProperty("disabled", false);

    setList([]);
    shell.answers.set("cabinet_addons", () => ({ data: { not: "a list" } }));
    fireEvent.click(screen.getByRole("button", { name: "Refresh add-ons" }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("The cabinet returned an invalid add-on list.");
    expect(badges()).toEqual(["Available"]);
  });

  it("puts an action's record on its card at once; a reply without a record leaves the card until the next read", async () => {
    answerList([search("available"), tabulet]);
    render(<AddonsPage connection={local} changed={() => undefined} />);
    await settle();
    const reread = deferred<unknown>();
    const install = (reply: unknown) =>
      shell.answers.set("cabinet_addons", (args) => (args.action === "list" ? reread.promise : reply));
    install({ data: search("installing", { job: { phase: "download", progress: { done: 1_200_000, total: 2_400_000 } } }) });
    fireEvent.click(screen.getByRole("button", { name: "Install · 2 MB" }));
    await settle();
    expect(badges()).toEqual(["Installing", "On"]);
    expect(document.querySelector<HTMLElement>(".progress-bar")?.style.width).toBe("50%");

    cleanup();
    answerList([search("off")]);
    render(<AddonsPage connection={local} changed={() => undefined} />);
    await settle();
    install(null);
    fireEvent.click(screen.getByRole("button", { name: "Turn on" }));
    await settle();
    expect(badges()).toEqual(["Off"]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("empties the list and reads it again for a new connection, dropping the old one's reply", async () => {
    const first = deferred<unknown>();
    shell.answers.set("cabinet_addons", (args) => (args.id === "local" ? first.promise : { data: [search("off")] }));
    const changed = vi.fn();
    const { rerender } = render(<AddonsPage connection={local} changed={changed} />);
    expect(screen.getByText("Checking add-ons…")).toBeTruthy();
    rerender(<AddonsPage connection={desk} changed={changed} />);
    await settle();
    first.resolve({ data: [search("on"), tabulet] });
    await settle();
    expect(listCalls().map((args) => args.id)).toEqual(["local", "d1"]);
    expect(badges()).toEqual(["Off"]);
    expect(changed).not.toHaveBeenCalled();
  });

  it("shows a remote cabinet's add-ons without any action, and the catalog without a connection", async () => {
    answerList([search("available"), tabulet, { id: "voice", name: "Voice", state: "dreaming", supported: true }]);
    const openDevice = vi.fn();
    render(<AddonsPage connection={desk} changed={() => undefined} openDevice={openDevice} />);
    await settle();
    expect(screen.getByText(/^This cabinet is hosted on another computer\./)).toBeTruthy();
    expect(badges()).toEqual(["Available", "On", ""]);
    expect(buttons()).toEqual([""]);
    expect(screen.getByRole("button", { name: "Refresh add-ons" })).toBeTruthy();
    cleanup();

    render(<AddonsPage connection={local} changed={() => undefined} openDevice={openDevice} />);
    await settle();
    expect(buttons()).toEqual(["", "Install · 2 MB", "Choose graphics card or CPU in Settings", "Turn off"]);
    fireEvent.click(screen.getByRole("button", { name: "Choose graphics card or CPU in Settings" }));
    expect(openDevice).toHaveBeenCalledTimes(1);
    expect(document.querySelector(".addon-note code")?.textContent).toBe("palvane addon add tabulet --box name=folder");
    cleanup();

    shell.calls = [];
    render(<AddonsPage connection={undefined} changed={() => undefined} />);
    await advance(30_000);
    expect(shell.callsOf("cabinet_addons")).toEqual([]);
    expect(badges()).toEqual(["Needs Core", "Needs Core"]);
    expect([...document.querySelectorAll(".addon-title strong")].map((name) => name.textContent)).toEqual(["Search by meaning", "Tabulet"]);
    expect(screen.queryByText("Catalog")).toBeNull();
    expect(buttons()).toEqual([]);
  });

  it("draws the bar within its track: 41 % for 500 MB of 1.2 GB, none for a negative count", async () => {
    const job = (done: number) => ({ phase: "download", progress: { done, total: 1_200_000_000 }, detail: "Downloading" });
    answerList([search("installing", { job: job(500_000_000) }), search("installing", { id: "other", job: job(-5) })]);
    render(<AddonsPage connection={local} changed={() => undefined} />);
    await settle();
    const bars = [...document.querySelectorAll<HTMLElement>(".progress-bar")].map((bar) => bar.style.width);
    expect(bars).toEqual(["41%", "0%"]);
    expect(screen.getAllByRole("status")[0]!.textContent).toBe("Downloading · 500 MB of 1.2 GB");
  });
});

describe("AddonsPage with actions and cabinets that overlap", () => {
  it("holds every running action: the first add-on's button stays disabled while its call runs after a second one ended", async () => {
    answerList([search("available"), { ...tabulet, state: "off", enabled: false }]);
    render(<AddonsPage connection={local} changed={() => undefined} />);
    await settle();
    const actions = new Map([["embeddings", deferred<unknown>()], ["tabulet", deferred<unknown>()]]);
    const list = shell.answers.get("cabinet_addons")!;
    shell.answers.set("cabinet_addons", (args) => (args.action === "install" ? actions.get(args.addon as string)!.promise : list(args)));
    fireEvent.click(screen.getByRole("button", { name: "Install · 2 MB" }));
    fireEvent.click(screen.getByRole("button", { name: "Turn on" }));
    await settle();
    actions.get("tabulet")!.resolve({ data: null });
    await settle();
    expect(screen.getByRole("button", { name: "Starting…" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Turn on" })).toHaveProperty("disabled", false);
    actions.get("embeddings")!.resolve({ data: null });
    await settle();
    expect(screen.getByRole("button", { name: "Install · 2 MB" })).toHaveProperty("disabled", false);
    expect(shell.callsOf("cabinet_addons").filter((args) => args.action === "install").map((args) => args.addon)).toEqual(["embeddings", "tabulet"]);
  });

  it("takes a click on Refresh as soon as the page is drawn, before its effects have run", async () => {
    answerList([search("off")]);
    const root = document.body.appendChild(document.createElement("div"));
    try {
      draw(<AddonsPage connection={local} changed={() => undefined} />, root);
      fireEvent.click(within(root).getByRole("button", { name: "Refresh add-ons" }));
      await advance(1_000);
      expect(listCalls()).toHaveLength(2);
      expect(badges()).toEqual(["Off"]);
    } finally {
      draw(null, root);
      root.remove();
    }
  });

  it("shows no refusal of an action sent for a cabinet left since", async () => {
    answerList([search("available")]);
    const { rerender } = render(<AddonsPage connection={local} changed={() => undefined} />);
    await settle();
    const install = deferred<unknown>();
    const list = shell.answers.get("cabinet_addons")!;
    shell.answers.set("cabinet_addons", (args) => (args.action === "install" ? install.promise : list(args)));
    fireEvent.click(screen.getByRole("button", { name: "Install · 2 MB" }));
    await settle();
    rerender(<AddonsPage connection={desk} changed={() => undefined} />);
    await settle();
    install.reject("Not enough space for the model.");
    await settle();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(badges()).toEqual(["Available"]);
  });
});
