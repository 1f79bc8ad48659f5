import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { invoke, listen, type NativeEvent } from "../src/native";
import { FakeShell } from "./support/fakeShell";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
  window.__PALVANE__ = { invoke: shell.invoke };
});

afterEach(() => {
  delete window.__PALVANE__;
});

describe("invoke", () => {
  it("passes the command and its arguments and resolves with the value", async () => {
    shell.answers.set("cabinet_snapshot", (args) => ({ ok: true, latencyMs: 3, echo: args.endpoint }));
    await expect(invoke("cabinet_snapshot", { id: "local", endpoint: "http://127.0.0.1:7437" })).resolves.toEqual({
      ok: true,
      latencyMs: 3,
      echo: "http://127.0.0.1:7437",
    });
    expect(shell.calls).toEqual([
      { command: "cabinet_snapshot", args: { id: "local", endpoint: "http://127.0.0.1:7437" } },
    ]);
  });

  it("sends an empty argument object when none is given", async () => {
    shell.answers.set("hide_panel", () => null);
    await invoke("hide_panel");
    expect(shell.calls[0]).toEqual({ command: "hide_panel", args: {} });
  });

  it("rejects with the command's error text unchanged", async () => {
    shell.answers.set("forget_cabinet", () => {
      throw "The credential store could not be opened.";
    });
    await expect(invoke("forget_cabinet", {})).rejects.toBe("The credential store could not be opened.");
  });

  it("rejects, without throwing, when the shell is missing", async () => {
    delete window.__PALVANE__;
    const call = invoke("hide_panel");
    await expect(call).rejects.toThrow("The Palvane shell is not available.");
  });
});

describe("listen", () => {
  it("registers the handler with the shell and delivers its events", async () => {
    const seen: NativeEvent<string>[] = [];
    await listen<string>("core-install", (event) => seen.push(event));

    const [call] = shell.calls;
    expect(call.command).toBe("plugin:event|listen");
    expect(call.args).toEqual({ event: "core-install", target: { kind: "Any" }, handler: expect.any(Number) });

    shell.emit("core-install", "Downloading Palvane Core…");
    shell.emit("open-console", null);
    expect(seen).toEqual([{ event: "core-install", payload: "Downloading Palvane Core…" }]);
  });

  it("gives each handler its own id and reaches every handler of the event", async () => {
    const first: unknown[] = [];
    const second: unknown[] = [];
    await listen("open-console", (event) => first.push(event.payload));
    await listen("open-console", (event) => second.push(event.payload));
    expect(shell.calls[0].args.handler).not.toBe(shell.calls[1].args.handler);

    shell.emit("open-console", null);
    expect(first).toEqual([null]);
    expect(second).toEqual([null]);
  });

  it("unlistens with the event id the shell gave and stops delivering", async () => {
    const seen: unknown[] = [];
    const unlisten = await listen("core-install", (event) => seen.push(event.payload));
    await unlisten();
    expect(shell.calls.at(-1)).toEqual({ command: "plugin:event|unlisten", args: { event: "core-install", eventId: 40 } });

    shell.emit("core-install", "late");
    expect(seen).toEqual([]);

    await unlisten();
    expect(shell.calls.filter((call) => call.command === "plugin:event|unlisten")).toHaveLength(1);
  });

  it("keeps other handlers when one unlistens", async () => {
    const kept: unknown[] = [];
    const unlisten = await listen("open-console", () => undefined);
    await listen("open-console", (event) => kept.push(event.payload));
    await unlisten();
    shell.emit("open-console", { from: "tray" });
    expect(kept).toEqual([{ from: "tray" }]);
  });

  it("a handler that unlistens while an event is delivered does not hide it from the others", async () => {
    const later: unknown[] = [];
    let unlistenFirst: () => Promise<void> = async () => undefined;
    unlistenFirst = await listen("open-console", () => void unlistenFirst());
    await listen("open-console", (event) => later.push(event.payload));
    shell.emit("open-console", 1);
    expect(later).toEqual([1]);
  });

  it("rejects and delivers nothing when the shell refuses the subscription", async () => {
    shell.answers.set("plugin:event|listen", () => {
      throw "event.listen not allowed";
    });
    const seen: unknown[] = [];
    await expect(listen("core-install", (event) => seen.push(event))).rejects.toBe("event.listen not allowed");
    window.__PALVANE__!.dispatchEvent?.("core-install", JSON.stringify("x"));
    expect(seen).toEqual([]);
  });
});
