// The sharing status of the Core on this PC as the Settings page holds it. Reads, starts and stops
// are numbered when they are sent and a reply older than the newest one applied is dropped, so a
// read sent before a start or stop answered cannot undo it.
import { errorText } from "./errors";
import type { Json } from "./replies";
import { ReplyOrder } from "./replyOrder";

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
  readonly #source: SharingSource;
  readonly #show: (view: SharingView) => void;
  readonly #order = new ReplyOrder();
  #view: SharingView = emptySharingView;
  // A refused start or stop's text outlives the reads that follow; a failed read's text does not.
  #errorFromAction = false;

  constructor(source: SharingSource, show: (view: SharingView) => void) {
    this.#source = source;
    this.#show = show;
  }

  // A fresh start for an endpoint: nothing shown, every reply in flight dropped.
  start(): void {
    this.#order.open();
    this.#errorFromAction = false;
    this.#set(emptySharingView);
  }

  stop(): void {
    this.#order.close();
  }

  #set(view: SharingView): void {
    this.#view = view;
    this.#show(view);
  }

  async read(): Promise<void> {
    if (!this.#order.isOpen) {
      return;
    }
    const number = this.#order.next();
    try {
      const status = await this.#source.read();
      if (this.#order.take(number)) {
        this.#set({ ...this.#view, status, error: this.#errorFromAction ? this.#view.error : "" });
      }
    } catch (failure) {
      if (this.#order.take(number)) {
        this.#errorFromAction = false;
        this.#set({ ...this.#view, status: undefined, error: errorText(failure) });
      }
    }
  }

  async act(action: "start" | "stop"): Promise<void> {
    if (!this.#order.isOpen) {
      return;
    }
    const number = this.#order.next();
    // A refusal for an earlier endpoint is not shown.
    const session = this.#order.session;
    const current = () => this.#order.isCurrent(session);
    this.#errorFromAction = false;
    this.#set({ ...this.#view, busy: true, error: "" });
    try {
      const status = await (action === "start" ? this.#source.start() : this.#source.stop());
      if (this.#order.take(number)) {
        this.#set({ ...this.#view, status });
      }
    } catch (failure) {
      // Shown even when a read overtook it: the refusal is news, and the status stays as it was.
      if (current()) {
        this.#errorFromAction = true;
        this.#set({ ...this.#view, error: errorText(failure) });
      }
    }
    if (current()) {
      this.#set({ ...this.#view, busy: false });
    }
  }
}
