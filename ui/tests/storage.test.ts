import { describe, expect, it } from "vitest";

import type { Connection } from "../src/lib/connections";
import {
  ACTIVE_KEY,
  clearSelection,
  CONNECTIONS_KEY,
  ENDPOINT_KEY,
  LEGACY_CABINETS_KEY,
  loadConnections,
  saveSelection,
  serializeConnections,
  setAsideUnreadable,
  UNREADABLE_CONNECTIONS_KEY,
} from "../src/lib/storage";

function memoryStore(values: Record<string, string>) {
  const map = new Map(Object.entries(values));
  return {
    map,
    getItem: (key: string) => map.get(key) ?? null,
    setItem: (key: string, value: string) => void map.set(key, value),
    removeItem: (key: string) => void map.delete(key),
  };
}

function ids() {
  let n = 0;
  return () => `uuid-${++n}`;
}

const cases: { name: string; stored: Record<string, string>; expected: Connection[] }[] = [
  { name: "nothing saved", stored: {}, expected: [] },
  {
    name: "the current list as it stands, trailing slash and falsy authenticated normalised",
    stored: {
      [CONNECTIONS_KEY]: JSON.stringify([
        { id: "a", name: "Work", endpoint: "https://w.example/api/", kind: "cloud", authenticated: 1, authMode: "basic" },
        { id: "b", name: "Lab", endpoint: "http://10.0.0.2:7437", authenticated: 0, authMode: "" },
      ]),
    },
    expected: [
      { id: "a", name: "Work", endpoint: "https://w.example/api", kind: "cloud", authenticated: true, authMode: "basic" },
      { id: "b", name: "Lab", endpoint: "http://10.0.0.2:7437", kind: "memory", authenticated: false },
    ],
  },
  {
    name: "an empty current list does not import the old keys",
    stored: { [CONNECTIONS_KEY]: "[]", [ENDPOINT_KEY]: "http://192.168.1.20:7437", [LEGACY_CABINETS_KEY]: '[{"id":"x","name":"X","endpoint":"http://x"}]' },
    expected: [],
  },
  {
    name: "the previous form: tabulet dropped, cloud kept, no kind is memory, one slash of two removed",
    stored: {
      [LEGACY_CABINETS_KEY]: JSON.stringify([
        { id: "t", name: "Box", endpoint: "http://t", kind: "tabulet" },
        { id: "c", name: "Cloud", endpoint: "https://c.example/api", kind: "cloud", authenticated: true },
        { id: "m", name: "Desk", endpoint: "http://10.1.1.1:7437//" },
      ]),
    },
    expected: [
      { id: "c", name: "Cloud", endpoint: "https://c.example/api", kind: "cloud", authenticated: true },
      { id: "m", name: "Desk", endpoint: "http://10.1.1.1:7437/", kind: "memory", authenticated: false },
    ],
  },
  {
    name: "entries that are not objects or have no text endpoint are dropped",
    stored: { [LEGACY_CABINETS_KEY]: JSON.stringify([null, 3, "http://x", ["a"], { id: "e", endpoint: "" }, { id: "n", endpoint: 7 }]) },
    expected: [],
  },
  {
    name: "an entry without a text id or name gets a new id and the default name",
    stored: { [LEGACY_CABINETS_KEY]: JSON.stringify([{ id: 5, endpoint: "http://10.0.0.9:7437" }, { name: "", endpoint: "http://10.0.0.8:7437" }]) },
    expected: [
      { id: "uuid-1", name: "Custom cabinet", endpoint: "http://10.0.0.9:7437", kind: "memory", authenticated: false },
      { id: "uuid-2", name: "Custom cabinet", endpoint: "http://10.0.0.8:7437", kind: "memory", authenticated: false },
    ],
  },
  {
    name: "the oldest form: a LAN address becomes a custom cabinet",
    stored: { [ENDPOINT_KEY]: "http://192.168.1.20:7437" },
    expected: [{ id: "uuid-1", name: "Custom cabinet", endpoint: "http://192.168.1.20:7437", kind: "memory" }],
  },
  {
    name: "the oldest form: the local address becomes the built-in entry",
    stored: { [ENDPOINT_KEY]: "http://127.0.0.1:7437/" },
    expected: [{ id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" }],
  },
  {
    name: "the oldest form's address already in the previous list is not added twice",
    stored: { [LEGACY_CABINETS_KEY]: '[{"id":"d","name":"Desk","endpoint":"http://10.1.1.1:7437/"}]', [ENDPOINT_KEY]: "http://10.1.1.1:7437" },
    expected: [{ id: "d", name: "Desk", endpoint: "http://10.1.1.1:7437", kind: "memory", authenticated: false }],
  },
  {
    name: "the oldest form's local address beside a previous entry already called local gets an id of its own",
    stored: {
      [LEGACY_CABINETS_KEY]: '[{"id":"local","name":"Laptop","endpoint":"http://localhost:7437"}]',
      [ENDPOINT_KEY]: "http://127.0.0.1:7437",
    },
    expected: [
      { id: "local", name: "Laptop", endpoint: "http://localhost:7437", kind: "memory", authenticated: false },
      { id: "uuid-1", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" },
    ],
  },
  {
    name: "previous entries that share an id: the later ones get ids of their own",
    stored: {
      [LEGACY_CABINETS_KEY]: JSON.stringify([
        { id: "a", name: "Desk", endpoint: "http://10.0.0.2:7437" },
        { id: "a", name: "Lab", endpoint: "http://10.0.0.3:7437" },
        { name: "New", endpoint: "http://10.0.0.4:7437" },
        { id: "uuid-1", name: "Old", endpoint: "http://10.0.0.5:7437" },
      ]),
    },
    expected: [
      { id: "a", name: "Desk", endpoint: "http://10.0.0.2:7437", kind: "memory", authenticated: false },
      { id: "uuid-2", name: "Lab", endpoint: "http://10.0.0.3:7437", kind: "memory", authenticated: false },
      { id: "uuid-1", name: "New", endpoint: "http://10.0.0.4:7437", kind: "memory", authenticated: false },
      { id: "uuid-3", name: "Old", endpoint: "http://10.0.0.5:7437", kind: "memory", authenticated: false },
    ],
  },
  { name: "text that is not JSON", stored: { [CONNECTIONS_KEY]: "{oops", [ENDPOINT_KEY]: "http://10.0.0.1" }, expected: [] },
  { name: "JSON that is not a list", stored: { [CONNECTIONS_KEY]: '{"id":"a"}' }, expected: [] },
  { name: "an empty oldest address", stored: { [ENDPOINT_KEY]: "" }, expected: [] },
];

describe("loadConnections", () => {
  it.each(cases)("$name", ({ stored, expected }) => {
    expect(loadConnections(memoryStore(stored), ids())).toEqual(expected);
  });

  it("gives an empty list when the storage itself fails", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
    };
    expect(loadConnections(broken, ids())).toEqual([]);
  });
});

describe("a saved list that cannot be read", () => {
  it.each<[string, Record<string, string>, string | undefined]>([
    ["text that is not JSON is set aside", { [CONNECTIONS_KEY]: "{oops" }, "{oops"],
    ["JSON that is not a list is set aside", { [CONNECTIONS_KEY]: '{"id":"a"}' }, '{"id":"a"}'],
    ["a list stays where it is", { [CONNECTIONS_KEY]: '[{"id":"a"}]' }, undefined],
    ["an empty list stays where it is", { [CONNECTIONS_KEY]: "[]" }, undefined],
    ["nothing saved, nothing set aside", {}, undefined],
    ["one set aside before is not overwritten", { [CONNECTIONS_KEY]: "[{", [UNREADABLE_CONNECTIONS_KEY]: "{first" }, "{first"],
  ])("%s", (_, stored, aside) => {
    const store = memoryStore(stored);
    setAsideUnreadable(store);
    expect(store.map.get(UNREADABLE_CONNECTIONS_KEY)).toBe(aside);
    expect(store.map.get(CONNECTIONS_KEY)).toBe(stored[CONNECTIONS_KEY]);
  });
});

describe("writing", () => {
  it("writes members in a fixed order and leaves out those without a value", () => {
    const text = serializeConnections([
      { authMode: "pairing", authenticated: true, kind: "cloud", endpoint: "https://c/api", name: "C", id: "1" },
      { id: "local", name: "On this PC", endpoint: "http://127.0.0.1:7437", kind: "memory" },
      { id: "2", name: "N", endpoint: "http://n", kind: "memory", authenticated: false, authMode: "" },
    ]);
    expect(text).toBe(
      '[{"id":"1","name":"C","endpoint":"https://c/api","kind":"cloud","authenticated":true,"authMode":"pairing"},' +
        '{"id":"local","name":"On this PC","endpoint":"http://127.0.0.1:7437","kind":"memory"},' +
        '{"id":"2","name":"N","endpoint":"http://n","kind":"memory","authenticated":false}]',
    );
  });

  it("stores a selection under both keys and clears both", () => {
    const store = memoryStore({});
    saveSelection(store, { id: "a", name: "A", endpoint: "http://a", kind: "memory" });
    expect([store.map.get(ENDPOINT_KEY), store.map.get(ACTIVE_KEY)]).toEqual(["http://a", "a"]);
    clearSelection(store);
    expect(store.map.size).toBe(0);
  });
});
