import { describe, expect, it } from "vitest";

import { backLink, healthText, healthTooltip, type PageId, updateBadgeShown, updateBadgeTexts } from "../src/lib/frame";

describe("Back", () => {
  it.each<[PageId, boolean, ReturnType<typeof backLink>]>([
    ["home", false, undefined],
    ["cabinets", false, { to: "home", label: "Home" }],
    ["cabinet", false, { to: "cabinets", label: "Cabinets" }],
    ["box", false, { to: "cabinets", label: "Cabinets" }],
    ["connect", false, { to: "cabinets", label: "Cabinets" }],
    ["connect", true, { to: "cabinet", label: "Cabinet" }],
    ["addons", false, { to: "home", label: "Home" }],
    ["agents", false, { to: "home", label: "Home" }],
    ["settings", false, { to: "home", label: "Home" }],
  ])("%s (editing %s)", (page, editing, expected) => {
    expect(backLink(page, editing)).toEqual(expected);
  });
});

describe("health indicator", () => {
  it.each([
    [undefined, "Checking"],
    [{ ok: true, latencyMs: 12, health: { ok: true }, error: null }, "Ready · 12 ms"],
    [{ ok: false, latencyMs: 30, health: { ok: false }, error: null }, "Needs attention · 30 ms"],
    [{ ok: false, latencyMs: null, health: null, error: "Could not connect." }, "Offline"],
    [{ ok: false, latencyMs: null, error: "Rejected." }, "Offline"],
    [{ ok: true, latencyMs: Number.NaN, health: {}, error: null }, "Ready"],
  ])("%o → %s", (snapshot, text) => {
    expect(healthText(snapshot)).toBe(text);
  });

  it("names the last check in the tooltip once there was one", () => {
    expect(healthTooltip("")).toBe("Health round-trip latency");
    expect(healthTooltip("3:07 PM")).toBe("Health round-trip latency · checked 3:07 PM");
  });
});

describe("update badge", () => {
  it.each([
    [undefined, false],
    [{ status: "up-to-date" }, false],
    [{ status: "unknown" }, false],
    [{ status: "available" }, true],
    [{ status: "ready" }, true],
  ])("%o shown: %s", (status, shown) => {
    expect(updateBadgeShown(status)).toBe(shown);
  });

  it("says which version is available and which is installed", () => {
    expect(updateBadgeTexts({ status: "available", latest: "1.4.0", installed: "1.3.2" })).toEqual({
      label: "Palvane Core v1.4.0 is available",
      tooltip: "Palvane Core v1.4.0 is available · installed v1.3.2",
    });
    expect(updateBadgeTexts({ status: "available", latest: "v1.4.0", installed: "v1.3.2" })).toEqual({
      label: "Palvane Core v1.4.0 is available",
      tooltip: "Palvane Core v1.4.0 is available · installed v1.3.2",
    });
    expect(updateBadgeTexts({ status: "available", latest: "1.4.0", installed: null }).tooltip).toBe(
      "Palvane Core v1.4.0 is available · installed version unknown",
    );
  });
});
