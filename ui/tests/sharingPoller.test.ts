import { describe, expect, it } from "vitest";

import { SharingPoller, type SharingView } from "../src/lib/sharingPoller";
import { deferred } from "./support/deferred";

const notShared = { active: false, pairingOpen: false, code: null, addresses: [], port: 7437, expiresAt: null, pairedClients: 0 };
const pairing = { ...notShared, active: true, pairingOpen: true, code: "042519", expiresAt: "2026-03-01T14:05:00Z" };

// A poller whose every request waits for the test to answer it, in whatever order the test picks.
function setUp() {
  const pending: { kind: string; answer: ReturnType<typeof deferred<unknown>> }[] = [];
  const ask = (kind: string) => () => {
    const answer = deferred<unknown>();
    pending.push({ kind, answer });
    return answer.promise;
  };
  const views: SharingView[] = [];
  const poller = new SharingPoller({ read: ask("read"), start: ask("start"), stop: ask("stop") }, (view) => views.push(view));
  const last = () => views.at(-1)!;
  const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { poller, pending, last, flush };
}

describe("the sharing poller", () => {
  it("drops a read sent before a start that answered first, whichever way either ends", async () => {
    for (const readEnds of ["resolve", "reject"] as const) {
      const { poller, pending, last, flush } = setUp();
      poller.start();
      void poller.read();
      const started = poller.act("start");
      expect(last()).toEqual({ status: undefined, error: "", busy: true });
      pending[1]!.answer.resolve(pairing);
      await started;
      expect(last()).toEqual({ status: pairing, error: "", busy: false });
      if (readEnds === "resolve") {
        pending[0]!.answer.resolve(notShared);
      } else {
        pending[0]!.answer.reject("Connection refused.");
      }
      await flush();
      expect(last(), readEnds).toEqual({ status: pairing, error: "", busy: false });
    }
  });

  it("a failed read empties the status; a later success brings it back and clears the error", async () => {
    const { poller, pending, last, flush } = setUp();
    poller.start();
    void poller.read();
    pending[0]!.answer.resolve(pairing);
    await flush();
    void poller.read();
    pending[1]!.answer.reject("Palvane Core is not running on this computer.");
    await flush();
    expect(last()).toEqual({ status: undefined, error: "Palvane Core is not running on this computer.", busy: false });
    void poller.read();
    pending[2]!.answer.resolve(null);
    await flush();
    expect(last()).toEqual({ status: null, error: "", busy: false });
  });

  it("a refused start or stop keeps the status, and its text outlives the next reads", async () => {
    const { poller, pending, last, flush } = setUp();
    poller.start();
    void poller.read();
    pending[0]!.answer.resolve(pairing);
    await flush();
    const stopped = poller.act("stop");
    pending[1]!.answer.reject("Sharing can only be controlled on Palvane Core running on this computer.");
    await stopped;
    const refused = { status: pairing, error: "Sharing can only be controlled on Palvane Core running on this computer.", busy: false };
    expect(last()).toEqual(refused);
    void poller.read();
    pending[2]!.answer.resolve(pairing);
    await flush();
    expect(last()).toEqual(refused);
    // A start clears it before it acts.
    void poller.act("start");
    expect(last()).toEqual({ ...refused, error: "", busy: true });
  });

  it("applies nothing once stopped or started afresh for another endpoint", async () => {
    const { poller, pending, last, flush } = setUp();
    poller.start();
    void poller.read();
    const started = poller.act("start");
    poller.start();
    expect(last()).toEqual({ status: undefined, error: "", busy: false });
    pending[0]!.answer.resolve(notShared);
    pending[1]!.answer.reject("Palvane returned an invalid sharing response.");
    await started;
    await flush();
    expect(last()).toEqual({ status: undefined, error: "", busy: false });
    poller.stop();
    void poller.read();
    void poller.act("stop");
    expect(pending).toHaveLength(2);
  });
});
