import { describe, expect, it } from "vitest";

import { subscribe } from "../src/lib/subscription";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("subscribe", () => {
  it("ends a subscription that was still being set up when its end was asked for", async () => {
    let open = 0;
    let finishListen!: () => void;
    const end = subscribe(
      () =>
        new Promise((resolve) => {
          finishListen = () => {
            open += 1;
            resolve(() => void (open -= 1));
          };
        }),
    );
    end();
    finishListen();
    await flush();
    expect(open).toBe(0);
  });

  it("ends an established subscription once, whatever the number of calls, and ignores its failure", async () => {
    let ends = 0;
    const end = subscribe(async () => () => {
      ends += 1;
      throw new Error("already gone");
    });
    await flush();
    end();
    end();
    await flush();
    expect(ends).toBe(1);
  });

  it("ignores a subscription that could not be made", async () => {
    const end = subscribe(() => Promise.reject(new Error("no shell")));
    await flush();
    expect(() => end()).not.toThrow();
  });
});
