// The add-on list of one cabinet as the page holds it. Reads and actions are numbered when they
// start and a reply older than the newest one applied is dropped, so a state never moves backwards;
// `changed` fires once per add-on turned on or off, whether a read or a disable saw it first.
import { addonStates, turnedOnOrOff } from "./addons";
import { errorText } from "./errors";
import { checkAddonList, type Json, member, objectOf } from "./replies";
import { ReplyOrder } from "./replyOrder";

export interface AddonsView {
  list: Json[] | undefined;
  error: string;
  // The add-ons whose actions still run, one entry per action.
  running: readonly string[];
}

export const emptyAddonsView: AddonsView = { list: undefined, error: "", running: [] };

export interface AddonSource {
  list(): Promise<Json>;
  act(action: "install" | "disable", id: string): Promise<Json>;
}

export interface AddonSink {
  show(view: AddonsView): void;
  changed(): void;
}

export class AddonPoller {
  readonly #source: AddonSource;
  readonly #sink: AddonSink;
  readonly #order = new ReplyOrder();
  #states = new Map<string, string>();
  #view: AddonsView = emptyAddonsView;
  // A failed action's text outlives the read that follows it; a read's own failure does not.
  #errorFromAction = false;

  constructor(source: AddonSource, sink: AddonSink) {
    this.#source = source;
    this.#sink = sink;
  }

  // A fresh start for a cabinet: nothing shown, nothing seen, every reply in flight dropped.
  start(): void {
    this.#order.open();
    this.#states = new Map();
    this.#errorFromAction = false;
    this.#show(emptyAddonsView);
  }

  stop(): void {
    this.#order.close();
  }

  #show(view: AddonsView): void {
    this.#view = view;
    this.#sink.show(view);
  }

  async read(): Promise<void> {
    if (!this.#order.isOpen) {
      return;
    }
    const number = this.#order.next();
    let list: Json[];
    try {
      list = checkAddonList(await this.#source.list());
    } catch (failure) {
      if (this.#order.take(number)) {
        this.#errorFromAction = false;
        this.#show({ ...this.#view, error: errorText(failure) });
      }
      return;
    }
    if (!this.#order.take(number)) {
      return;
    }
    const states = addonStates(list);
    const announce = turnedOnOrOff(this.#states, states);
    this.#states = states;
    this.#show({ ...this.#view, list, error: this.#errorFromAction ? this.#view.error : "" });
    if (announce) {
      this.#sink.changed();
    }
  }

  async act(action: "install" | "disable", id: string): Promise<void> {
    if (!this.#order.isOpen) {
      return;
    }
    const number = this.#order.next();
    const session = this.#order.session;
    this.#errorFromAction = false;
    this.#show({ ...this.#view, running: [...this.#view.running, id], error: "" });
    try {
      const reply = await this.#source.act(action, id);
      if (this.#order.take(number)) {
        const turned = this.#take(id, objectOf(member(reply, "data")));
        if (turned || action === "disable") {
          this.#sink.changed();
        }
      }
    } catch (failure) {
      // Shown even when a read overtook the action: the refusal is news, not an older state. Not
      // for a cabinet left since.
      if (this.#order.isCurrent(session)) {
        this.#errorFromAction = true;
        this.#show({ ...this.#view, error: errorText(failure) });
      }
    }
    if (this.#order.isCurrent(session)) {
      const running = [...this.#view.running];
      running.splice(running.indexOf(id), 1);
      this.#show({ ...this.#view, running });
    }
    await this.read();
  }

  // The action's record replaces the add-on's entry, and the map takes its state, so the next
  // read does not announce again what the action brought. Gives whether it turned on or off.
  #take(id: string, record: Record<string, unknown> | undefined): boolean {
    if (!record) {
      return false;
    }
    const list = this.#view.list?.map((entry) => (member(entry, "id") === id ? record : entry));
    let turned = false;
    if (typeof record.state === "string") {
      turned = turnedOnOrOff(this.#states, new Map([[id, record.state]]));
      this.#states.set(id, record.state);
    }
    this.#show({ ...this.#view, list });
    return turned;
  }
}
