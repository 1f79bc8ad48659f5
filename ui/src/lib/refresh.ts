// Refresh runs ordered by a generation number: only the newest run stores results, each as soon as
// it arrives, and only it ends the refreshing flag.
import type { CabinetState } from "./cabinetState";
import type { Connection } from "./connections";

export interface RefreshSink {
  started(): void;
  stored(id: string, state: CabinetState): void;
  storedLocal(state: CabinetState): void;
  finished(at: Date): void;
}

export interface RefreshSource {
  load(connection: Connection): Promise<CabinetState>;
  loadLocal(): Promise<CabinetState>;
  // True when the built-in local entry is probed as well: no saved connection is local.
  needsLocal(connections: readonly Connection[]): boolean;
  now(): Date;
}

export class Refresher {
  readonly #source: RefreshSource;
  readonly #sink: RefreshSink;
  #generation = 0;

  constructor(source: RefreshSource, sink: RefreshSink) {
    this.#source = source;
    this.#sink = sink;
  }

  // Drops every result still in flight.
  invalidate(): void {
    this.#generation += 1;
  }

  async run(connections: readonly Connection[]): Promise<void> {
    this.#generation += 1;
    const run = this.#generation;
    const current = () => this.#generation === run;
    this.#sink.started();
    const loads: Promise<void>[] = connections.map((connection) =>
      this.#source.load(connection).then((state) => {
        if (current()) {
          this.#sink.stored(connection.id, state);
        }
      }),
    );
    if (this.#source.needsLocal(connections)) {
      loads.push(
        this.#source.loadLocal().then((state) => {
          if (current()) {
            this.#sink.storedLocal(state);
          }
        }),
      );
    }
    await Promise.allSettled(loads);
    if (current()) {
      this.#sink.finished(this.#source.now());
    }
  }
}
