import { describe, expect, it } from "vitest";

import {
  type CompanionAction,
  companionButton,
  companionCheckRejected,
  companionDetail,
  companionNotes,
  type CompanionUpdateStatus,
  offeredVersion,
} from "../src/lib/companionUpdate";

const available: CompanionUpdateStatus = { status: "available", current: "0.2.1", latest: "0.2.2", notes: "<b>Faster</b> start.", detail: "Companion v0.2.2 is available." };
const upToDate: CompanionUpdateStatus = { status: "up-to-date", current: "0.2.1", latest: "0.2.1", notes: null, detail: "v0.2.1 is the latest Companion." };
const unknown: CompanionUpdateStatus = { status: "unknown", current: "0.2.1", latest: null, notes: null, detail: "Could not reach the Companion update feed." };

describe("the Companion button", () => {
  it.each<[string, CompanionUpdateStatus | undefined, CompanionAction, string, string, boolean]>([
    ["before the first check", undefined, undefined, "check", "Check for Companion updates", false],
    ["while the first check runs", undefined, "checking", "check", "Checking for Companion updates…", true],
    ["up to date", upToDate, undefined, "check", "Companion v0.2.1 · up to date", false],
    ["up to date, checking again", upToDate, "checking", "check", "Checking for Companion updates…", true],
    ["up to date without a current version", { ...upToDate, current: 21 }, undefined, "check", "Companion v? · up to date", false],
    ["unknown", unknown, undefined, "check", "Check for Companion updates", false],
    ["a status word it does not know", { ...unknown, status: "later" }, undefined, "check", "Check for Companion updates", false],
    ["available", available, undefined, "update", "Click here to update Companion · v0.2.2", false],
    ["available, updating", available, "updating", "update", "Updating · Companion will restart…", true],
    ["available, the version written with its v", { ...available, latest: "v0.3.0" }, undefined, "update", "Click here to update Companion · v0.3.0", false],
    ["up to date, the version written with its v", { ...upToDate, current: "v0.2.1" }, undefined, "check", "Companion v0.2.1 · up to date", false],
    ["available without a version to name", { ...available, latest: null }, undefined, "check", "Check for Companion updates", false],
  ])("%s", (_, update, action, kind, text, disabled) => {
    expect(companionButton(update, action)).toEqual({ kind, text, disabled });
  });

  it("updates only to an offered version", () => {
    expect([available, upToDate, unknown, { ...available, latest: 22 }, undefined].map(offeredVersion)).toEqual(["0.2.2", undefined, undefined, undefined, undefined]);
  });
});

describe("the Companion section's lines", () => {
  it.each<[string, CompanionUpdateStatus | undefined, string | undefined, string | undefined]>([
    ["available with notes, as written", available, "<b>Faster</b> start.", undefined],
    ["available with empty notes", { ...available, notes: "" }, undefined, undefined],
    ["available with notes that are not text", { ...available, notes: ["x"] }, undefined, undefined],
    ["up to date keeps its notes to itself", { ...upToDate, notes: "Old news." }, undefined, undefined],
    ["unknown shows its detail", unknown, undefined, "Could not reach the Companion update feed."],
    ["unknown with a detail that is not text", { ...unknown, detail: 5 }, undefined, undefined],
    ["nothing known", undefined, undefined, undefined],
  ])("%s", (_, update, notes, detail) => {
    expect(companionNotes(update)).toBe(notes);
    expect(companionDetail(update)).toBe(detail);
  });

  it("makes a rejected check an unknown status that says why", () => {
    const update = companionCheckRejected("The Palvane shell is not available.");
    expect(update).toEqual({ status: "unknown", current: "", latest: null, notes: null, detail: "The Palvane shell is not available." });
    expect(companionButton(update, undefined).text).toBe("Check for Companion updates");
    expect(companionDetail(update)).toBe("The Palvane shell is not available.");
  });
});
