// The sharing status of the Core on this PC as the Settings page holds it. Reads, starts and stops
// are numbered when they are sent and a reply older than the newest one applied is dropped, so a
// read sent before a start or stop answered cannot undo it.
import { errorText } from "./errors";
import type { Json } from "./replies";

export interface SharingView {
  // The last status applied; undefined when none, or after a failed read.
  status: Json;
  error: string;
  busy: boolean;
}

export const emptySharingView: SharingView = { status: undefined, error: "", busy: false };

export interface SharingSource {
  read(): Promise<Json>;
  start(): Promise<Json>;
  stop(): Promise<Json>;
}

export class SharingPoller {
  private sent = 0;
  private applied = 0;
  private view: SharingView = emptySharingView;
  // A refused start or stop's text outlives the reads that follow; a failed read's text does not.
  private errorFromAction = false;
  private open = false;
  // Counts the starts and stops, so that a refusal for an earlier endpoint is not shown.
  private generation = 0;

  constructor(
    private readonly source: SharingSource,
    private readonly show: (view: SharingView) => void,
  ) {}

  // A fresh start for an endpoint: nothing shown, every reply in flight dropped.
  start(): void {
    this.open = true;
    this.generation += 1;
    this.applied = this.sent;
    this.errorFromAction = false;
    this.set(emptySharingView);
  }

  stop(): void {
    this.open = false;
    this.generation += 1;
    this.applied = this.sent;
  }

  private set(view: SharingView): void {
    this.view = view;
    this.show(view);
  }

  // Gives whether the reply to the request numbered `number` may still be applied, and marks it so.
  private take(number: number): boolean {
    if (!this.open || number <= this.applied) {
      return false;
    }
    this.applied = number;
    return true;
  }

  async read(): Promise<void> {
    if (!this.open) {
      return;
    }
    const number = ++this.sent;
    try {
      const status = await this.source.read();
      if (this.take(number)) {
        this.set({ ...this.view, status, error: this.errorFromAction ? this.view.error : "" });
      }
    } catch (failure) {
      if (this.take(number)) {
        this.errorFromAction = false;
        this.set({ ...this.view, status: undefined, error: errorText(failure) });
      }
    }
  }

  async act(action: "start" | "stop"): Promise<void> {
    if (!this.open) {
      return;
    }
    const number = ++this.sent;
    const generation = this.generation;
    const current = () => this.open && this.generation === generation;
    this.errorFromAction = false;
    this.set({ ...this.view, busy: true, error: "" });
    try {
      const status = await (action === "start" ? this.source.start() : this.source.stop());
      if (this.take(number)) {
        this.set({ ...this.view, status });
      }
    } catch (failure) {
      // Shown even when a read overtook it: the refusal is news, and the status stays as it was.
      if (current()) {
        this.errorFromAction = true;
        this.set({ ...this.view, error: errorText(failure) });
      }
    }
    if (current()) {
      this.set({ ...this.view, busy: false });
    }
  }
}
