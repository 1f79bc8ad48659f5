import { cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Connection } from "../src/lib/connections";
import { SearchByMeaningSettings } from "../src/pages/SearchByMeaningSettings";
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

const search = (state: string, info: Record<string, unknown> = {}, more: Record<string, unknown> = {}) => ({
  id: "embeddings",
  state,
  enabled: state === "on",
  supported: true,
  runtimeInstalled: true,
  info: { model: "mini-l6", ...info },
  ...more,
});
const tabulet = { id: "tabulet", state: "on", supported: true };

// The list the fake answers, changed by the test between reads; actions answer no record.
function answerList(initial: unknown[]) {
  let list = initial;
  shell.answers.set("cabinet_addons", (args) => (args.action === "list" ? { data: list } : { data: null }));
  return (next: unknown[]) => {
    list = next;
  };
}

const calls = (action: string) => shell.callsOf("cabinet_addons").filter((args) => args.action === action);
const choices = () =>
  screen.getAllByRole("radio").map((radio) => [radio.textContent, radio.getAttribute("aria-checked"), radio.className, (radio as HTMLButtonElement).disabled]);
const lines = () => [...document.querySelectorAll(".detail-line")].map((line) => [...line.children].map((cell) => cell.textContent).join(": "));
const help = () => [...document.querySelectorAll(".section-help")].map((line) => line.textContent);

describe("SearchByMeaningSettings", () => {
  it("reads at once, every 10 s, every 1.2 s while installing, and stops with the section", async () => {
    const setList = answerList([tabulet, search("off", { gpuBackend: "cuda" })]);
    const { unmount } = render(<SearchByMeaningSettings connection={local} changed={() => undefined} />);
    await settle();
    expect(calls("list")).toEqual([{ id: "local", endpoint: "http://127.0.0.1:7437", action: "list", addon: null, device: null }]);
    await advance(9_999);
    expect(calls("list")).toHaveLength(1);
    setList([search("installing", { gpuBackend: "cuda" }, { job: { detail: "Downloading the model" } })]);
    await advance(1);
    expect(calls("list")).toHaveLength(2);
    expect(screen.getByRole("status").textContent).toBe("Downloading the model");
    expect(lines()[0]).toBe("Status: Switching…");
    await advance(1_200);
    expect(calls("list")).toHaveLength(3);
    setList([search("on", { gpuBackend: "cuda", device: "gpu" })]);
    await advance(1_200);
    expect(calls("list")).toHaveLength(4);
    await advance(9_999);
    expect(calls("list")).toHaveLength(4);
    await advance(1);
    expect(calls("list")).toHaveLength(5);
    unmount();
    await advance(60_000);
    expect(calls("list")).toHaveLength(5);
  });

  it("calls changed on the first read when on, then once per turn to on or off", async () => {
    const setList = answerList([search("on")]);
    const changed = vi.fn();
    render(<SearchByMeaningSettings connection={local} changed={changed} />);
    await settle();
    expect(changed).toHaveBeenCalledTimes(1);
    await advance(10_000);
    expect(changed).toHaveBeenCalledTimes(1);
    setList([search("installing")]);
    await advance(10_000);
    setList([search("on", { deviceSetting: "cpu" })]);
    await advance(1_200);
    expect(changed).toHaveBeenCalledTimes(2);
    setList([search("off")]);
    await advance(10_000);
    await advance(10_000);
    expect(changed).toHaveBeenCalledTimes(3);
  });

  it("on with auto: picking CPU reinstalls with it at once, picking Auto sends nothing", async () => {
    const setList = answerList([search("on", { deviceSetting: "auto", device: "gpu", gpuBackend: "cuda" })]);
    render(<SearchByMeaningSettings connection={local} changed={() => undefined} />);
    await settle();
    expect(lines()).toEqual(["Status: On", "Model: mini-l6", "Running on: Graphics card (cuda)"]);
    expect(choices()).toEqual([
      ["Auto", "true", "is-selected", false],
      ["Graphics card", "false", "", false],
      ["CPU", "false", "", false],
    ]);
    fireEvent.click(screen.getByRole("radio", { name: "Auto" }));
    await settle();
    expect(calls("install")).toEqual([]);

    setList([search("installing", { deviceSetting: "cpu", gpuBackend: "cuda" })]);
    fireEvent.click(screen.getByRole("radio", { name: "CPU" }));
    await settle();
    expect(calls("install")).toEqual([{ id: "local", endpoint: "http://127.0.0.1:7437", action: "install", addon: "embeddings", device: "cpu" }]);
    expect(lines()[0]).toBe("Status: Switching…");
    expect(choices().map(([label, checked, , disabled]) => [label, checked, disabled])).toEqual([
      ["Auto", "false", true],
      ["Graphics card", "false", true],
      ["CPU", "true", true],
    ]);
    expect(screen.queryByRole("button", { name: /Turn/ })).toBeNull();
  });

  it("off with a graphics card: the pick waits for Turn on, which installs with it", async () => {
    answerList([search("off", { gpuBackend: "vulkan" })]);
    render(<SearchByMeaningSettings connection={local} changed={() => undefined} />);
    await settle();
    fireEvent.click(screen.getByRole("radio", { name: "Graphics card" }));
    await settle();
    expect(calls("install")).toEqual([]);
    expect(help()).toEqual(["Always the graphics card. Switching fails if it cannot load the model."]);
    fireEvent.click(screen.getByRole("button", { name: "Turn on" }));
    await settle();
    expect(calls("install").map((args) => args.device)).toEqual(["gpu"]);
  });

  it("without a graphics back end: Graphics card is disabled, yet marked when it is the setting", async () => {
    answerList([search("on", { deviceSetting: "gpu" })]);
    render(<SearchByMeaningSettings connection={local} changed={() => undefined} />);
    await settle();
    expect(choices()[1]).toEqual(["Graphics card", "true", "is-selected", true]);
    expect(help()).toEqual(["No supported graphics card here; search by meaning runs on the CPU."]);
    expect(screen.getByRole("radiogroup", { name: "Search by meaning device" })).toBeTruthy();
  });

  it("keeps each choice a Tab stop and ignores the arrow keys", async () => {
    answerList([search("on", { deviceSetting: "auto", gpuBackend: "cuda" })]);
    render(<SearchByMeaningSettings connection={local} changed={() => undefined} />);
    await settle();
    const radios = screen.getAllByRole("radio") as HTMLButtonElement[];
    expect(radios.map((radio) => [radio.tagName, radio.tabIndex])).toEqual([
      ["BUTTON", 0],
      ["BUTTON", 0],
      ["BUTTON", 0],
    ]);
    for (const key of ["ArrowRight", "ArrowDown", "ArrowLeft", "End"]) {
      fireEvent.keyDown(radios[0]!, { key });
    }
    await settle();
    expect(choices().map(([, checked]) => checked)).toEqual(["true", "false", "false"]);
    expect(calls("install")).toEqual([]);
  });

  it("shows what it cannot read: a failed first read, an invalid list, a cabinet without the add-on", async () => {
    shell.answers.set("cabinet_addons", () => Promise.reject("The cabinet did not answer."));
    render(<SearchByMeaningSettings connection={local} changed={() => undefined} />);
    await settle();
    expect(help()).toEqual(["The cabinet did not answer."]);

    answerList([tabulet]);
    await advance(10_000);
    expect(help()).toEqual(["Checking…"]);
    expect(screen.queryByRole("alert")).toBeNull();

    answerList([search("on", {}, { supported: false })]);
    await advance(10_000);
    expect(help()).toEqual(["Not available for this computer."]);

    answerList([search("off")]);
    await advance(10_000);
    shell.answers.set("cabinet_addons", () => ({ data: { embeddings: "on" } }));
    await advance(10_000);
    expect(screen.getByRole("alert").textContent).toBe("The cabinet returned an invalid add-on list.");
    expect(lines()[0]).toBe("Status: Off");
  });

  it("keeps a refused action's text past the read after it, and drops a reply older than one applied", async () => {
    const list = answerList([search("error", {}, { job: { error: "The model would not load." } })]);
    render(<SearchByMeaningSettings connection={local} changed={() => undefined} />);
    await settle();
    expect(document.querySelector("p.error:not([role])")!.textContent).toBe("The model would not load.");
    const start = deferred<unknown>();
    const answerRead = shell.answers.get("cabinet_addons")!;
    shell.answers.set("cabinet_addons", (args) => (args.action === "install" ? start.promise : answerRead(args)));
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await settle();
    expect(screen.getByRole("button", { name: "Starting…" })).toHaveProperty("disabled", true);
    start.reject("Another job is running.");
    await settle();
    expect(calls("list")).toHaveLength(2);
    expect(screen.getByRole("alert").textContent).toBe("Another job is running.");
    expect(screen.getByRole("button", { name: "Try again" })).toHaveProperty("disabled", false);

    const slow = deferred<unknown>();
    shell.answers.set("cabinet_addons", () => slow.promise);
    await advance(10_000);
    list([search("on")]);
    shell.answers.set("cabinet_addons", answerRead);
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await settle();
    slow.resolve({ data: [search("installing")] });
    await settle();
    expect(lines()[0]).toBe("Status: On");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("SearchByMeaningSettings when the connection changes", () => {
  it("shows no refusal of an action sent for the connection left, and the new one's buttons are free", async () => {
    answerList([search("on")]);
    const moved: Connection = { ...local, endpoint: "http://localhost:7437" };
    const { rerender } = render(<SearchByMeaningSettings connection={local} changed={() => undefined} />);
    await settle();
    const disable = deferred<unknown>();
    const read = shell.answers.get("cabinet_addons")!;
    shell.answers.set("cabinet_addons", (args) => (args.action === "disable" ? disable.promise : read(args)));
    fireEvent.click(screen.getByRole("button", { name: "Turn off" }));
    await settle();
    rerender(<SearchByMeaningSettings connection={moved} changed={() => undefined} />);
    await settle();
    disable.reject("Another job is running.");
    await settle();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("button", { name: "Turn off" })).toHaveProperty("disabled", false);
    expect(new Set(calls("list").slice(1).map((args) => args.endpoint))).toEqual(new Set(["http://localhost:7437"]));
  });
});
