import { describe, expect, it } from "vitest";

import { type Connection, consoleUrl, hostOf, isLocal } from "../src/lib/connections";
import { errorText } from "../src/lib/errors";
import { formatBytes, formatClock, formatCount, formatDateTime, versionLabel } from "../src/lib/format";

const at = (endpoint: string, kind: Connection["kind"] = "memory"): Connection => ({ id: "x", name: "X", endpoint, kind });

describe("isLocal", () => {
  it.each([
    ["http://127.0.0.1:7437", true],
    ["http://localhost:7437", true],
    ["http://LOCALHOST:7437", true],
    ["http://[::1]:7437", true],
    ["http://127.0.0.2:7437", false],
    ["http://192.168.1.20:7437", false],
    ["not an address", false],
  ])("%s → %s", (endpoint, expected) => {
    expect(isLocal(at(endpoint))).toBe(expected);
  });

  it("is false for no connection", () => {
    expect(isLocal(undefined)).toBe(false);
    expect(isLocal(null)).toBe(false);
  });
});

describe("hostOf", () => {
  it.each([
    ["http://10.0.0.5:7437", "10.0.0.5:7437"],
    ["https://cab.example:443/api", "cab.example"],
    ["http://cab.example:80", "cab.example"],
    ["https://cab.example:8443", "cab.example:8443"],
    ["http://[::1]:7437", "[::1]:7437"],
    ["no address", "no address"],
  ])("%s → %s", (address, expected) => {
    expect(hostOf(address)).toBe(expected);
  });
});

describe("consoleUrl", () => {
  it.each([
    [at("https://10.0.0.5/api", "cloud"), false, "https://10.0.0.5/console/"],
    [at("https://10.0.0.5/api", "cloud"), true, "https://10.0.0.5/"],
    [at("https://10.0.0.5/api", "memory"), false, "https://10.0.0.5/api"],
    [at("https://gw.example/v2", "cloud"), false, "https://gw.example/v2"],
    [at("http://127.0.0.1:7437"), true, "http://127.0.0.1:7437"],
  ])("%o account %s → %s", (connection, account, expected) => {
    expect(consoleUrl(connection, account)).toBe(expected);
  });
});

describe("versionLabel", () => {
  it.each([
    ["0.3.0", "v0.3.0"],
    ["v0.3.0", "v0.3.0"],
    ["vv0.3.0", "v0.3.0"],
    ["V0.3.0", "vV0.3.0"],
    ["?", "v?"],
  ])("%s → %s", (version, expected) => {
    expect(versionLabel(version)).toBe(expected);
  });
});

describe("formatBytes", () => {
  it.each([
    [0, "0 B"],
    [999, "999 B"],
    [1_000, "1 kB"],
    [400_000, "400 kB"],
    [1_000_000, "1 MB"],
    [1_250_000, "1 MB"],
    [1_500_000, "2 MB"],
    [999_999_999, "1000 MB"],
    [1_000_000_000, "1.0 GB"],
    [2_345_678_901, "2.3 GB"],
    [Number.NaN, "—"],
    ["many", "—"],
    [undefined, "—"],
  ])("%s → %s", (value, expected) => {
    expect(formatBytes(value)).toBe(expected);
  });
});

describe("formatCount", () => {
  it.each([
    [undefined, "—"],
    [null, "0"],
    [0, "0"],
    [1234567, (1234567).toLocaleString()],
    [Number.POSITIVE_INFINITY, "—"],
    ["12", "12"],
    ["twelve", "—"],
    [{}, "—"],
    [true, "—"],
  ])("%s → %s", (value, expected) => {
    expect(formatCount(value)).toBe(expected);
  });

  it("groups digits", () => {
    expect(formatCount(1234567)).toMatch(/^1\D?234\D?567$/);
  });
});

describe("times", () => {
  it("shows hour and two-digit minute, and — for a date that cannot be read", () => {
    expect(formatClock(new Date(2026, 0, 2, 15, 7))).toMatch(/07/);
    expect(formatClock(new Date(Number.NaN))).toBe("—");
    expect(formatDateTime(undefined)).toBe("—");
    expect(formatDateTime(new Date("nope"))).toBe("—");
  });
});

describe("errorText", () => {
  it.each([
    ["Could not reach the cabinet.", "Could not reach the cabinet."],
    [new TypeError("Invalid URL"), "Invalid URL"],
    [{ message: "From an object." }, "From an object."],
    [42, "42"],
  ])("%o → %s", (failure, expected) => {
    expect(errorText(failure)).toBe(expected);
  });
});
