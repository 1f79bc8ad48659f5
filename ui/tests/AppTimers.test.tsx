import { cleanup, render } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { App } from "../src/App";
import { CONNECTIONS_KEY } from "../src/lib/storage";
import { FakeShell } from "./support/fakeShell";
import { advance, settle } from "./support/fakeTimers";

let shell: FakeShell;

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  localStorage.setItem(CONNECTIONS_KEY, JSON.stringify([{ id: "d1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory" }]));
  shell = new FakeShell();
  shell.answers.set("cabinet_snapshot", () => ({ ok: true, latencyMs: 3, health: { ok: true }, error: null }));
  shell.answers.set("core_update_status", () => ({ status: "available", installed: "1.0.0", latest: "1.1.0" }));
  shell.answers.set("agent_status", () => []);
  window.__PALVANE__ = { invoke: shell.invoke };
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__PALVANE__;
});

describe("App timers", () => {
  it("refreshes every 30 seconds and reads the Core update status every 6 hours", async () => {
    render(<App />);
    await settle();
    expect(shell.callsOf("cabinet_snapshot")).toHaveLength(2);
    expect(shell.callsOf("core_update_status")).toEqual([{ endpoint: "http://127.0.0.1:7437" }]);
    await advance(30_000);
    expect(shell.callsOf("cabinet_snapshot")).toHaveLength(4);
    await advance(21_600_000 - 30_000);
    expect(shell.callsOf("core_update_status")).toHaveLength(2);
  });
});
