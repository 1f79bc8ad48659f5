import { describe, expect, it } from "vitest";

import type { Connection } from "../src/lib/connections";
import {
  ADDRESS_RULE,
  authChoices,
  choiceAfterLocation,
  type FormValues,
  normalAddress,
  PAIRING_RULE,
  pairingDigits,
  startingChoice,
  submission,
} from "../src/lib/connectionForm";

describe("the API address", () => {
  it.each([
    ["http://10.0.0.2:7437/", "http://10.0.0.2:7437"],
    ["  https://gw.example/api  ", "https://gw.example/api"],
    ["http://host:7437//", "http://host:7437/"],
    ["https://gw.example/api/", "https://gw.example/api"],
    ["HTTP://Host.Example:80/x", "http://host.example/x"],
    // A lone "?" or "#" passes and stays: the native address rule has the last word on it.
    ["http://host:7437/?", "http://host:7437/?"],
    ["http://host:7437#", "http://host:7437/#"],
  ])("%s is saved as %s", (typed, saved) => {
    expect(normalAddress(typed)).toBe(saved);
  });

  it.each([
    "http://user@host:7437",
    "http://:secret@host:7437",
    "http://user:secret@host:7437",
    "http://host:7437/?a=1",
    "http://host:7437/#top",
    "ftp://host/",
    "file:///etc/passwd",
  ])("%s is refused", (typed) => {
    expect(() => normalAddress(typed)).toThrow(ADDRESS_RULE);
  });

  it("leaves the parser's own message for an address that does not parse", () => {
    let message = "";
    try {
      new URL("not a url");
    } catch (failure) {
      message = (failure as Error).message;
    }
    expect(() => normalAddress("not a url")).toThrow(message);
    expect(message).not.toBe(ADDRESS_RULE);
  });
});

describe("the authentication choices", () => {
  const saved: Connection = { id: "c1", name: "Desk", endpoint: "http://h", kind: "memory", authenticated: true, authMode: "basic" };

  it("offers Keep first only for an edited connection with a credential", () => {
    expect(authChoices(undefined)).toEqual(["none", "pairing", "bearer", "basic"]);
    expect(authChoices({ ...saved, authenticated: false })).toEqual(["none", "pairing", "bearer", "basic"]);
    expect(authChoices(saved)).toEqual(["keep", "none", "pairing", "bearer", "basic"]);
  });

  it.each([
    [undefined, "memory", "none", "cloud", "bearer"],
    [undefined, "cloud", "bearer", "memory", "none"],
    [saved, "memory", "keep", "cloud", "keep"],
    [{ ...saved, kind: "cloud", authenticated: false }, "cloud", "bearer", "memory", "bearer"],
  ] as const)("starts and follows a change of location", (initial, kind, first, changedKind, afterChange) => {
    const choice = startingChoice(initial, kind);
    expect(choice).toBe(first);
    expect(choiceAfterLocation(initial, changedKind, choice)).toBe(afterChange);
  });

  it.each([
    ["12 34 56", "123456"],
    ["12-34-567", "123456"],
    ["١٢٣abc4", "4"],
    ["", ""],
  ])("a pairing field given %s keeps %s", (typed, kept) => {
    expect(pairingDigits(typed)).toBe(kept);
  });
});

describe("what a submission sends and saves", () => {
  const base: FormValues = { id: "f1", name: "  Desk  ", address: "http://10.0.0.2:7437/", kind: "memory", choice: "none", username: "", secret: "" };
  const edited: Connection = { id: "f1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory", authenticated: true, authMode: "pairing" };

  it.each([
    ["keep", { username: "", secret: "" }, edited, null, true, true, "pairing"],
    ["keep", { username: "", secret: "" }, { ...edited, authMode: undefined }, null, true, true, undefined],
    ["none", { username: "", secret: "" }, edited, null, false, false, undefined],
    ["pairing", { username: "", secret: "123456" }, undefined, { mode: "pairing", username: null, secret: "123456" }, false, true, "pairing"],
    ["bearer", { username: "", secret: " tok " }, undefined, { mode: "bearer", username: null, secret: " tok " }, false, true, "bearer"],
    ["basic", { username: " ann ", secret: " pw " }, edited, { mode: "basic", username: " ann ", secret: " pw " }, false, true, "basic"],
  ] as const)("%s", (choice, typed, initial, auth, keepCredentials, authenticated, authMode) => {
    const { args, record } = submission({ ...base, ...typed, choice }, initial);
    expect(args).toEqual({ id: "f1", endpoint: "http://10.0.0.2:7437", auth, keepCredentials });
    const expected: Record<string, unknown> = { id: "f1", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory", authenticated };
    if (authMode) {
      expected.authMode = authMode;
    }
    expect(record).toEqual(expected);
    expect(Object.keys(record)).toEqual(Object.keys(expected));
  });

  it.each(["12345", "1234567", "12345a", "١٢٣٤٥٦"])("a pairing code %s is refused before anything is sent", (secret) => {
    expect(() => submission({ ...base, choice: "pairing", secret }, undefined)).toThrow(PAIRING_RULE);
  });

  it("checks the address before the code", () => {
    expect(() => submission({ ...base, address: "http://u@h", choice: "pairing", secret: "1" }, undefined)).toThrow(ADDRESS_RULE);
  });
});
