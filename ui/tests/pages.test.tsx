import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { CabinetState } from "../src/lib/cabinetState";
import type { Connection } from "../src/lib/connections";
import { CabinetPage } from "../src/pages/CabinetPage";
import { CabinetsPage } from "../src/pages/CabinetsPage";
import { ConnectionForm } from "../src/pages/ConnectionForm";
import { HomeStatus } from "../src/pages/HomeStatus";
import { deferred } from "./support/deferred";
import { FakeShell } from "./support/fakeShell";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
  window.__PALVANE__ = { invoke: shell.invoke };
});

afterEach(() => {
  cleanup();
  delete window.__PALVANE__;
});

const desk: Connection = { id: "d1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory", authenticated: false };
const local: Connection = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };
const searching = (latencyMs: number) => ({
  ok: true,
  latencyMs,
  health: { ok: true, storage: { ok: true }, embeddings: { provider: "local", ok: true } },
  error: null,
});
const addons = (device: string) => ({ data: [{ id: "tabulet" }, { id: "embeddings", info: { device } }] });

describe("HomeStatus", () => {
  it("applies only the newest add-on fetch", async () => {
    const replies = [deferred<unknown>(), deferred<unknown>()];
    shell.answers.set("cabinet_addons", () => replies[shell.callsOf("cabinet_addons").length - 1]!.promise);
    const { rerender } = render(<HomeStatus connection={local} snapshot={searching(5)} openSetting={() => undefined} />);
    rerender(<HomeStatus connection={local} snapshot={searching(6)} openSetting={() => undefined} />);
    expect(shell.callsOf("cabinet_addons")).toEqual([
      { id: "local", endpoint: "http://127.0.0.1:7437", action: "list", addon: null, device: null },
      { id: "local", endpoint: "http://127.0.0.1:7437", action: "list", addon: null, device: null },
    ]);
    replies[1]!.resolve(addons("gpu"));
    await waitFor(() => expect(screen.getByText("On · graphics card")).toBeTruthy());
    replies[0]!.resolve(addons("cpu"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.getByText("On · graphics card")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /CPU/ })).toBeNull();
    expect(screen.getByRole("group", { name: "On this PC health" })).toBeTruthy();
  });

  it("offers the CPU setting only for this PC; a remote cabinet's notice is disabled", async () => {
    shell.answers.set("cabinet_addons", () => addons("cpu"));
    const openSetting = vi.fn();
    render(<HomeStatus connection={local} snapshot={searching(5)} openSetting={openSetting} />);
    const notice = await screen.findByRole("button", { name: /runs on the CPU/ });
    expect(notice.textContent).toBe(
      "Search by meaning runs on the CPU here. It works, but it is slower and heavier on this computer. Change it under Settings › Search by meaning.",
    );
    fireEvent.click(notice);
    expect(openSetting).toHaveBeenCalledTimes(1);
    cleanup();
    render(<HomeStatus connection={desk} snapshot={searching(5)} openSetting={openSetting} />);
    const remote = await screen.findByRole("button", { name: /runs on the CPU/ });
    expect(remote.textContent).toMatch(/heavier on that computer\. Change it in Companion on the computer that hosts this cabinet\.$/);
    expect(remote).toHaveProperty("disabled", true);
  });

  it("a failed fetch and a reply of the wrong shape leave the health reply alone", async () => {
    shell.answers.set("cabinet_addons", () => ({ data: "embeddings" }));
    render(<HomeStatus connection={desk} snapshot={searching(5)} openSetting={() => undefined} />);
    await waitFor(() => expect(shell.callsOf("cabinet_addons")).toHaveLength(1));
    expect(screen.getByText("On · loads on first search")).toBeTruthy();
  });
});

describe("CabinetsPage and CabinetPage", () => {
  const lab: Connection = { id: "l2", name: "Lab", endpoint: "https://lab.example/api", kind: "cloud", authenticated: true, authMode: "pairing" };
  const states: Record<string, CabinetState> = {
    d1: { snapshot: { ok: false, latencyMs: null, error: "Could not reach 10.0.0.2:7437." } },
    l2: {
      snapshot: { ok: true, latencyMs: 4, health: { ok: true, tabulet: { enabled: true } }, error: null },
      boxes: { data: [{ name: "sales", items: { files: 3 }, building: true }], meta: { enabled: true, truncated: true, returned: 1, available: 9 } },
    },
  };

  it("lists both kinds, the selection, the lights and the Tabulets", () => {
    const box = vi.fn();
    render(<CabinetsPage connections={[desk, lab]} states={states} activeId="l2" detail={() => undefined} box={box} add={() => undefined} />);
    expect(screen.getAllByRole("heading", { level: 2 }).map((heading) => heading.textContent)).toEqual(["Document memory", "Palvane Cloud", "TabuletsADD-ON"]);
    expect(screen.getByRole("img", { name: "Could not reach 10.0.0.2:7437." }).className).toBe("status-pip offline");
    expect(screen.getByRole("img", { name: "Available" }).className).toBe("status-pip ready");
    expect(screen.getByText("lab.example · Selected")).toBeTruthy();
    expect(screen.getByText("3 items · Updating")).toBeTruthy();
    expect(screen.getByText("Showing 1 of 9 datasets.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /^sales/ }));
    expect(box).toHaveBeenCalledWith(lab, states.l2!.boxes!.data[0]);
  });

  it("shows a cloud cabinet with its account button, and reports a console failure", async () => {
    shell.answers.set("open_console", () => {
      throw "No browser could be started.";
    });
    const report = vi.fn();
    render(<CabinetPage connection={lab} state={states.l2} active choose={() => undefined} edit={() => undefined} forget={() => undefined} report={report} />);
    expect(screen.getByRole("button", { name: "Current cabinet" })).toHaveProperty("disabled", true);
    expect(screen.getByText("Paired cabinet access")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cloud account & tokens" }));
    await waitFor(() => expect(report).toHaveBeenCalledWith("No browser could be started."));
    expect(shell.callsOf("open_console")).toEqual([{ endpoint: "https://lab.example/" }]);
  });
});

describe("ConnectionForm", () => {
  const type = (label: string | RegExp, value: string) => fireEvent.input(screen.getByLabelText(label), { target: { value } });

  it("disables the whole group while it checks, keeps the secret and id for a retry, and empties the secret on success", async () => {
    const attempts = [deferred<unknown>(), deferred<unknown>()];
    shell.answers.set("connect_cabinet", () => attempts[shell.callsOf("connect_cabinet").length - 1]!.promise);
    const save = vi.fn();
    const { container } = render(<ConnectionForm initial={undefined} cloud={false} save={save} keep={() => undefined} cancel={() => undefined} />);
    type("Name", "  Lab  ");
    type("API address", "http://10.0.0.9:7437/");
    fireEvent.change(screen.getByLabelText("Authentication"), { target: { value: "bearer" } });
    type("Cabinet token", " tok ");
    fireEvent.submit(container.querySelector("form")!);

    expect(container.querySelector("fieldset")!.disabled).toBe(true);
    expect(screen.getByRole("button", { name: "Checking connection…" })).toBeTruthy();
    attempts[0]!.reject("Authentication required or credentials rejected.");
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Authentication required or credentials rejected."));
    expect(container.querySelector("fieldset")!.disabled).toBe(false);
    expect((screen.getByLabelText("Cabinet token") as HTMLInputElement).value).toBe(" tok ");
    expect(save).not.toHaveBeenCalled();

    fireEvent.submit(container.querySelector("form")!);
    expect(screen.queryByRole("alert")).toBeNull();
    attempts[1]!.resolve({ ok: true, latencyMs: 1, error: null });
    await waitFor(() => expect(save).toHaveBeenCalledTimes(1));
    const [first, second] = shell.callsOf("connect_cabinet");
    expect(first).toEqual({ id: expect.stringMatching(/^[0-9a-f-]{36}$/), endpoint: "http://10.0.0.9:7437", auth: { mode: "bearer", username: null, secret: " tok " }, keepCredentials: false });
    expect(second).toEqual(first);
    expect(save).toHaveBeenCalledWith({ id: first!.id, name: "Lab", endpoint: "http://10.0.0.9:7437", kind: "memory", authenticated: true, authMode: "bearer" });
    expect((screen.getByLabelText("Cabinet token") as HTMLInputElement).value).toBe("");
  });

  it("keeps the digits of a pairing code, and refuses an address with a user name before anything is sent", async () => {
    const { container } = render(<ConnectionForm initial={undefined} cloud={false} save={() => undefined} keep={() => undefined} cancel={() => undefined} />);
    fireEvent.change(screen.getByLabelText("Authentication"), { target: { value: "pairing" } });
    const code = screen.getByLabelText("Pairing code") as HTMLInputElement;
    type("Pairing code", "12 34-5");
    expect(code.value).toBe("12345");
    type("Pairing code", "12345a");
    expect(code.value).toBe("12345");
    type("Name", "Lab");
    type("API address", "http://ann@10.0.0.9:7437");
    type("Pairing code", "123456");
    fireEvent.submit(container.querySelector("form")!);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Use an HTTP or HTTPS API address without embedded credentials."));
    expect(shell.callsOf("connect_cabinet")).toEqual([]);
  });

  it.each([
    ["a pairing code", "pairing", "Pairing code", "123456", "basic", "Password"],
    ["a token", "bearer", "Cabinet token", "tok-1", "pairing", "Pairing code"],
    ["a password", "basic", "Password", "pw", "bearer", "Cabinet token"],
  ])("a change of authentication empties the secret typed for %s", (_, from, caption, secret, to, next) => {
    render(<ConnectionForm initial={undefined} cloud={false} save={() => undefined} keep={() => undefined} cancel={() => undefined} />);
    fireEvent.change(screen.getByLabelText("Authentication"), { target: { value: from } });
    type(caption, secret);
    expect((screen.getByLabelText(caption) as HTMLInputElement).value).toBe(secret);
    fireEvent.change(screen.getByLabelText("Authentication"), { target: { value: to } });
    expect((screen.getByLabelText(next) as HTMLInputElement).value).toBe("");
  });

  it.each([
    ["blanks alone", "   ", "", false],
    ["a tab and blanks", "\t  ", "", false],
    ["leading blanks", "  Lab", "Lab", true],
    ["blanks inside and after", "My lab  ", "My lab  ", true],
  ])("a name of %s: the field keeps %o and is valid: %s", (_, typed, kept, valid) => {
    render(<ConnectionForm initial={undefined} cloud={false} save={() => undefined} keep={() => undefined} cancel={() => undefined} />);
    type("Name", typed);
    const name = screen.getByLabelText("Name") as HTMLInputElement;
    expect(name.value).toBe(kept);
    expect(name.checkValidity()).toBe(valid);
  });

  it("editing keeps the address read-only, offers Keep first and the cloud location", () => {
    const lab: Connection = { id: "l2", name: "Lab", endpoint: "https://lab.example/api", kind: "cloud", authenticated: true, authMode: "basic" };
    render(<ConnectionForm initial={lab} cloud save={() => undefined} keep={() => undefined} cancel={() => undefined} />);
    expect(screen.getByRole("heading").textContent).toBe("Edit connection");
    expect((screen.getByLabelText("API address") as HTMLInputElement).readOnly).toBe(true);
    const options = (label: string) => [...(screen.getByLabelText(label) as HTMLSelectElement).options].map((option) => option.textContent);
    expect(options("Location")).toEqual(["Local or network", "Palvane Cloud"]);
    expect(options("Authentication")).toEqual(["Keep saved credential", "No authentication", "Temporary six-digit code", "Cabinet token", "Username and password"]);
    fireEvent.change(screen.getByLabelText("Location"), { target: { value: "memory" } });
    expect(screen.getByText("Connect a local, LAN, VPN, or remote cabinet.")).toBeTruthy();
    expect((screen.getByLabelText("Authentication") as HTMLSelectElement).value).toBe("keep");
  });
});
