import { describe, expect, it } from "vitest";

import { AgentScan } from "../src/lib/agentScan";
import { deferred } from "./support/deferred";

type Ending = ["answer", string] | ["fail", string];

// Starts the scans in order, ends them in the order given, and tells what the panel saw after each end.
async function overlap(count: number, endings: [number, Ending][]) {
  const replies = Array.from({ length: count }, () => deferred<unknown[]>());
  let next = 0;
  const seen = { busy: [] as boolean[], agents: [] as unknown[][], failures: [] as string[] };
  const scan = new AgentScan(() => replies[next++]!.promise, {
    busy: (running) => seen.busy.push(running),
    agents: (list) => seen.agents.push(list),
    failed: (text) => seen.failures.push(text),
  });
  const runs = replies.map(() => scan.run());
  const after: string[] = [];
  for (const [index, [how, value]] of endings) {
    if (how === "answer") {
      replies[index]!.resolve([{ name: value }]);
    } else {
      replies[index]!.reject(value);
    }
    await runs[index];
    after.push(seen.busy.at(-1) ? "busy" : "idle");
  }
  return { ...seen, after };
}

describe("overlapping agent scans", () => {
  it.each<[string, number, [number, Ending][], { agents: string[]; failures: string[]; after: string[] }]>([
    ["one scan", 1, [[0, ["answer", "Codex"]]], { agents: ["Codex"], failures: [], after: ["idle"] }],
    [
      "the older ends first: its list is dropped and the panel stays busy",
      2,
      [
        [0, ["answer", "Old"]],
        [1, ["answer", "New"]],
      ],
      { agents: ["New"], failures: [], after: ["busy", "idle"] },
    ],
    [
      "the newer ends first: the older's later list does not replace it",
      2,
      [
        [1, ["answer", "New"]],
        [0, ["answer", "Old"]],
      ],
      { agents: ["New"], failures: [], after: ["busy", "idle"] },
    ],
    [
      "an older scan's failure is not shown",
      2,
      [
        [0, ["fail", "Could not read the agents."]],
        [1, ["answer", "New"]],
      ],
      { agents: ["New"], failures: [], after: ["busy", "idle"] },
    ],
    [
      "the newest scan's failure is shown",
      2,
      [
        [0, ["answer", "Old"]],
        [1, ["fail", "Could not read the agents."]],
      ],
      { agents: [], failures: ["Could not read the agents."], after: ["busy", "idle"] },
    ],
  ])("%s", async (_, count, endings, expected) => {
    const seen = await overlap(count, endings);
    expect(seen.agents.map((list) => (list[0] as { name: string }).name)).toEqual(expected.agents);
    expect(seen.failures).toEqual(expected.failures);
    expect(seen.after).toEqual(expected.after);
  });
});
