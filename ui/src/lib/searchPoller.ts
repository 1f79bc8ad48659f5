// The "embeddings" add-on record of the Core on this PC as the search-by-meaning section holds it.
// Reads and actions are numbered when they start and a reply older than the newest one applied is
// dropped, so the state never moves backwards; `changed` fires each time the state becomes on or
// off, the first read included, whichever reply brought it.
import { errorText } from "./errors";
import { checkAddonList, type Json, type JsonObject, member, objectOf, textOf } from "./replies";
import { ReplyOrder } from "./replyOrder";
import { SEARCH_ADDON_ID } from "./searchByMeaning";

export interface SearchView {
  record: JsonObject | undefined;
  error: string;
  busy: boolean;
}

export const emptySearchView: SearchView = { record: undefined, error: "", busy: false };

export interface SearchSource {
  list(): Promise<Json>;
  act(action: "install" | "disable", device: string | null): Promise<Json>;
}

export interface SearchSink {
  show(view: SearchView): void;
  changed(): void;
}

// A reply without a list holds no record; one whose list is not a list is a failed read.
function recordOf(reply: Json): JsonObject | undefined {
  if (member(reply, "data") === undefined) {
    return undefined;
  }
  return checkAddonList(reply)
    .map(objectOf)
    .find((entry) => entry?.id === SEARCH_ADDON_ID);
}

export class SearchPoller {
  readonly #source: SearchSource;
  readonly #sink: SearchSink;
  readonly #order = new ReplyOrder();
  #state: string | undefined;
  #view: SearchView = emptySearchView;
  // A failed action's text outlives the read that follows it; a read's own failure does not.
  #errorFromAction = false;

  constructor(source: SearchSource, sink: SearchSink) {
    this.#source = source;
    this.#sink = sink;
  }

  // A fresh start for a connection: nothing shown, nothing seen, every reply in flight dropped.
  start(): void {
    this.#order.open();
    this.#state = undefined;
    this.#errorFromAction = false;
    this.#show(emptySearchView);
  }

  stop(): void {
    this.#order.close();
  }

  #show(view: SearchView): void {
    this.#view = view;
    this.#sink.show(view);
  }

  #take(record: JsonObject | undefined, error: string): void {
    const state = textOf(record?.state);
    const announce = state !== this.#state && (state === "on" || state === "off");
    this.#state = state;
    this.#show({ ...this.#view, record, error });
    if (announce) {
      this.#sink.changed();
    }
  }

  async read(): Promise<void> {
    if (!this.#order.isOpen) {
      return;
    }
    const number = this.#order.next();
    let record: JsonObject | undefined;
    try {
      record = recordOf(await this.#source.list());
    } catch (failure) {
      if (this.#order.take(number)) {
        this.#errorFromAction = false;
        this.#show({ ...this.#view, error: errorText(failure) });
      }
      return;
    }
    if (this.#order.take(number)) {
      this.#take(record, this.#errorFromAction ? this.#view.error : "");
    }
  }

  async act(action: "install" | "disable", device: string | null): Promise<void> {
    if (!this.#order.isOpen) {
      return;
    }
    const number = this.#order.next();
    const session = this.#order.session;
    this.#errorFromAction = false;
    this.#show({ ...this.#view, busy: true, error: "" });
    try {
      const record = objectOf(member(await this.#source.act(action, device), "data"));
      if (record && this.#order.take(number)) {
        this.#take(record, "");
      }
    } catch (failure) {
      // Shown even when a read overtook the action: the refusal is news, not an older state. Not
      // for a connection left since.
      if (this.#order.isCurrent(session)) {
        this.#errorFromAction = true;
        this.#show({ ...this.#view, error: errorText(failure) });
      }
    }
    if (this.#order.isCurrent(session)) {
      this.#show({ ...this.#view, busy: false });
    }
    await this.read();
  }
}
