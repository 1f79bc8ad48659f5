import { describe, expect, it } from "vitest";

import type { CabinetSnapshot } from "../src/lib/cabinetState";
import type { Connection } from "../src/lib/connections";
import {
  applyRejected,
  type CoreAction,
  coreBadge,
  coreBody,
  coreButtons,
  managementLines,
  runningHelp,
  updateNotes,
} from "../src/lib/coreCard";
import type { CoreUpdateStatus } from "../src/lib/frame";

const local: Connection = { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" };
const healthy: CabinetSnapshot = { ok: true, latencyMs: 4, health: { ok: true, version: "1.2.0" }, error: null };
const troubled: CabinetSnapshot = { ok: false, latencyMs: 4, health: { ok: false }, error: null };
const silent: CabinetSnapshot = { ok: false, latencyMs: null, error: "Connection refused." };
const notInstalled: CoreUpdateStatus = { status: "not-installed", detail: "Core is not installed on this computer." };
const unknown: CoreUpdateStatus = { status: "unknown", detail: "Core is not answering /health, so its installed version is unknown." };

describe("the Core card's body and badge", () => {
  it.each<[string, Connection | undefined, CabinetSnapshot | undefined, CoreUpdateStatus | undefined, string, string, string | undefined]>([
    ["connected, not installed", local, silent, notInstalled, "install", "Not found", "warn"],
    ["connected, answering though the task is gone", local, healthy, notInstalled, "manage", "v1.2.0", "good"],
    ["connected, silent, status unknown", local, silent, unknown, "manage", "Not found", "warn"],
    ["connected, before the first probe and status", local, undefined, undefined, "manage", "Checking", undefined],
    ["not connected, answering with a part in trouble", undefined, troubled, notInstalled, "running", "v?", "warn"],
    ["not connected, not installed", undefined, silent, notInstalled, "install-then-connect", "Not found", "warn"],
    ["not connected, not installed, before the first probe", undefined, undefined, notInstalled, "install-then-connect", "Checking", undefined],
    ["not connected, installed but silent", undefined, silent, unknown, "connect", "Not found", "warn"],
    ["not connected, nothing known yet", undefined, undefined, undefined, "connect", "Checking", undefined],
    ["connected, a version that has its own v", local, { ...healthy, health: { ok: true, version: "v1.2.0" } }, unknown, "manage", "v1.2.0", "good"],
  ])("%s", (_, connection, snapshot, update, body, label, tone) => {
    expect(coreBody(connection, snapshot, update)).toBe(body);
    expect(coreBadge(snapshot)).toEqual({ label, tone });
  });

  it("offers the running Core, saying when part of it needs attention", () => {
    expect(runningHelp(healthy)).toBe(
      "Palvane Core v1.2.0 is running on this PC. Connect Companion to it to manage updates, sharing and add-ons.",
    );
    expect(runningHelp({ ...healthy, health: { ok: true, version: "v1.2.0" } })).toBe(
      "Palvane Core v1.2.0 is running on this PC. Connect Companion to it to manage updates, sharing and add-ons.",
    );
    expect(runningHelp({ ...troubled, health: { version: null } })).toBe(
      "Palvane Core v? is running on this PC, but part of it needs attention. Connect Companion to it to manage updates, sharing and add-ons.",
    );
  });
});

describe("the management view", () => {
  const lines = (snapshot: CabinetSnapshot | undefined, update: CoreUpdateStatus | undefined) =>
    managementLines(snapshot, update).map(({ label, value }) => `${label}: ${value}`);

  it.each<[string, CoreUpdateStatus, string]>([
    ["unknown", { status: "unknown", latest: "1.3.0" }, "Unknown · v1.3.0 published"],
    ["not installed", { status: "not-installed", latest: "1.3.0" }, "Not installed · v1.3.0 published"],
    ["development", { status: "development", latest: null }, "Development build"],
    ["up to date names no version", { status: "up-to-date", latest: "1.2.0" }, "Up to date"],
    ["incompatible", { status: "incompatible", latest: "1.3.0" }, "No compatible build · v1.3.0 published"],
    ["available", { status: "available", latest: "1.3.0" }, "Available · v1.3.0 published"],
    ["ready", { status: "ready", latest: "1.3.0" }, "Ready to install · v1.3.0 published"],
    ["updated", { status: "updated", latest: "1.3.0" }, "Updated · v1.3.0 published"],
    ["a latest that is no text", { status: "available", latest: 13 }, "Available"],
    ["a latest that has its own v", { status: "available", latest: "v1.3.0" }, "Available · v1.3.0 published"],
    ["a status word it does not know", { status: "hatching" }, "Unknown"],
  ])("Updates line, %s", (_, update, value) => {
    expect(lines(healthy, update)).toEqual(["Installed version: 1.2.0", "Service: Ready", `Updates: ${value}`]);
  });

  it.each<[string, CabinetSnapshot | undefined, string, string]>([
    ["before the first probe", undefined, "Checking", "Checking"],
    ["a silent Core", silent, "Unavailable", "Offline"],
    ["a Core in trouble with no version", troubled, "Unavailable", "Needs attention"],
    ["an empty version", { ...healthy, health: { version: "" } }, "Unavailable", "Ready"],
  ])("version and service, %s; no Updates line without a status", (_, snapshot, version, service) => {
    expect(lines(snapshot, undefined)).toEqual([`Installed version: ${version}`, `Service: ${service}`]);
  });

  it.each<[string, CoreUpdateStatus | undefined, CoreAction, string | undefined, string, boolean, boolean]>([
    ["no status yet", undefined, undefined, undefined, "Check for updates", false, true],
    ["up to date", { status: "up-to-date", latest: "1.2.0" }, undefined, undefined, "Check for updates", false, true],
    ["up to date, checking", { status: "up-to-date", latest: "1.2.0" }, "checking", undefined, "Checking…", false, false],
    ["available", { status: "available", latest: "1.3.0" }, undefined, undefined, "Download v1.3.0", true, true],
    ["available, downloading", { status: "available", latest: "1.3.0" }, "checking", undefined, "Downloading…", true, false],
    ["available without a version text", { status: "available", latest: null }, undefined, undefined, "Check for updates", false, true],
    ["ready", { status: "ready", latest: "1.3.0" }, undefined, "Click to update · v1.3.0", "Check for updates", false, true],
    ["ready, applying", { status: "ready", latest: "1.3.0" }, "applying", "Updating…", "Check for updates", false, true],
    ["ready, checking", { status: "ready", latest: "1.3.0" }, "checking", "Click to update · v1.3.0", "Checking…", false, false],
    ["ready without a version text", { status: "ready", latest: ["1.3.0"] }, undefined, undefined, "Check for updates", false, true],
    ["available, a version that has its own v", { status: "available", latest: "v1.3.0" }, undefined, undefined, "Download v1.3.0", true, true],
    ["ready, a version that has its own v", { status: "ready", latest: "v1.3.0" }, undefined, "Click to update · v1.3.0", "Check for updates", false, true],
  ])("buttons, %s", (_, update, action, updateText, checkText, primary, arrow) => {
    expect(coreButtons(update, action)).toEqual({
      update: updateText,
      check: { text: checkText, primary, arrow },
      disabled: action !== undefined,
    });
  });

  it("shows the notes only while the release waits to be applied", () => {
    expect(updateNotes({ status: "ready", notes: "Faster recall." })).toBe("Faster recall.");
    expect(updateNotes({ status: "ready", notes: "" })).toBeUndefined();
    expect(updateNotes({ status: "available", notes: "Faster recall." })).toBeUndefined();
  });

  it("a rejected update keeps the versions and says Unknown with the failure's text", () => {
    const previous = { status: "ready", installed: "1.2.0", latest: "1.3.0", notes: "n", detail: "v1.3.0 downloaded and verified.", location: "/h" };
    const rejected = applyRejected(previous, "Core v1.3.0 did not start; rolled back to v1.2.0.");
    expect(rejected).toEqual({ ...previous, status: "unknown", detail: "Core v1.3.0 did not start; rolled back to v1.2.0." });
    expect(managementLines(healthy, rejected).at(-1)).toEqual({ label: "Updates", value: "Unknown · v1.3.0 published" });
    expect(coreButtons(rejected, undefined).update).toBeUndefined();
    expect(applyRejected(undefined, new Error("The page failed."))).toEqual({ status: "unknown", detail: "The page failed." });
  });
});
