// The agent report as the panel holds it. Scans may overlap (at start, from the home page, from
// the rescan button): the panel is busy while any of them runs, and only the newest one's answer
// or failure is shown, so an older list never replaces a newer one.
import { errorText } from "./errors";

export interface AgentScanSink {
  busy(running: boolean): void;
  agents(list: unknown[]): void;
  failed(text: string): void;
}

export class AgentScan {
  readonly #read: () => Promise<unknown[]>;
  readonly #sink: AgentScanSink;
  #started = 0;
  #running = 0;

  constructor(read: () => Promise<unknown[]>, sink: AgentScanSink) {
    this.#read = read;
    this.#sink = sink;
  }

  async run(): Promise<void> {
    const number = ++this.#started;
    this.#running += 1;
    this.#sink.busy(true);
    try {
      const list = await this.#read();
      if (number === this.#started) {
        this.#sink.agents(list);
      }
    } catch (failure) {
      if (number === this.#started) {
        this.#sink.failed(errorText(failure));
      }
    }
    this.#running -= 1;
    if (this.#running === 0) {
      this.#sink.busy(false);
    }
  }
}
