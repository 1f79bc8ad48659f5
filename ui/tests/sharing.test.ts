import { describe, expect, it } from "vitest";

import { formatClock } from "../src/lib/format";
import { sharingState } from "../src/lib/replies";
import { expiryHelp, invitation, sharedLines, sharingCase, shownAddress } from "../src/lib/sharing";

const pairing = { active: true, pairingOpen: true, code: "042519", addresses: ["http://192.168.1.20:7437"], port: 7437, expiresAt: "2026-03-01T14:05:00Z", pairedClients: 0 };

describe("the sharing section's case", () => {
  it.each<[string, boolean, unknown, string]>([
    ["no saved connection on this PC, whatever the status", false, pairing, "connect"],
    ["nothing read yet", true, undefined, "share"],
    ["null is not shared", true, null, "share"],
    ["not active", true, { ...pairing, active: false }, "share"],
    ["an active that is not a boolean but set", true, { ...pairing, active: 1 }, "pairing"],
    ["an active of empty text", true, { ...pairing, active: "" }, "share"],
    ["pairing open with a code", true, pairing, "pairing"],
    ["pairing open without a code", true, { ...pairing, code: undefined }, "shared"],
    ["pairing open with an empty code", true, { ...pairing, code: "" }, "shared"],
    ["a code that is not text", true, { ...pairing, code: 42519 }, "shared"],
    ["a code while pairing is closed", true, { ...pairing, pairingOpen: false }, "shared"],
    ["a status that is a list", true, [pairing], "share"],
  ])("%s", (_, local, status, shown) => {
    expect(sharingCase(local, sharingState(status))).toBe(shown);
  });
});

describe("the addresses", () => {
  it.each<[string, unknown, string, string | undefined]>([
    ["the first address", pairing, "http://192.168.1.20:7437", "http://192.168.1.20:7437\n042519"],
    ["an empty list on port 7437", { ...pairing, addresses: [] }, "Port 7437", "http://this-computer:7437\n042519"],
    ["no list", { ...pairing, addresses: undefined, port: 8123 }, "Port 8123", "http://this-computer:8123\n042519"],
    ["a list that is not a list", { ...pairing, addresses: "http://192.168.1.20:7437" }, "Port 7437", "http://this-computer:7437\n042519"],
    ["an empty first address", { ...pairing, addresses: [""] }, "Port 7437", "http://this-computer:7437\n042519"],
    ["a port that is not a number", { ...pairing, addresses: [], port: "7437" }, "Port —", "http://this-computer:—\n042519"],
    ["no code: nothing to copy", { ...pairing, pairingOpen: false }, "http://192.168.1.20:7437", undefined],
  ])("%s", (_, status, shown, copied) => {
    const sharing = sharingState(status);
    expect(shownAddress(sharing)).toBe(shown);
    expect(invitation(sharing)).toBe(copied);
  });
});

describe("the expiry help line", () => {
  const tail = ". Its registered connection remains available afterward.";

  it.each<[string, unknown, string]>([
    ["without expiresAt", undefined, "it expires"],
    ["with null", null, "it expires"],
    ["with a text that is no date", "in three minutes", "it expires"],
    ["with ISO 8601 text", "2026-03-01T14:05:00Z", formatClock(new Date(Date.UTC(2026, 2, 1, 14, 5)))],
    ["with milliseconds since 1970", Date.UTC(2026, 2, 1, 9, 7), formatClock(new Date(Date.UTC(2026, 2, 1, 9, 7)))],
  ])("%s", (_, expiresAt, until) => {
    expect(expiryHelp(sharingState({ ...pairing, expiresAt }))).toBe(`Enter this code on the other computer before ${until}${tail}`);
  });

  it("gives the hour without a leading zero and a two-digit minute", () => {
    const local = new Date(2026, 2, 1, 9, 7);
    expect(expiryHelp(sharingState({ ...pairing, expiresAt: local.getTime() }))).toMatch(/ before 9[:.]07( [AP]M)?\. /);
  });
});

describe("the shared view's lines", () => {
  it.each<[string, unknown, string]>([
    ["as the cabinet counts", 2, "2"],
    ["missing", undefined, "0"],
    ["of another type", "two", "0"],
  ])("paired computers %s", (_, pairedClients, value) => {
    expect(sharedLines(sharingState({ ...pairing, pairingOpen: false, pairedClients }))).toEqual([
      { label: "Network access", value: "Shared" },
      { label: "Paired computers", value },
    ]);
  });
});
