// The order of a poller's replies: reads and actions are numbered as they start, and a reply is
// applied only while the poller is open and when it is newer than the newest one applied, so a
// state never moves backwards. Each opening is a session of its own, so that the outcome of an
// action started for an earlier connection can be told apart.
export class ReplyOrder {
  #started = 0;
  #applied = 0;
  #opened = false;
  #session = 0;

  get isOpen(): boolean {
    return this.#opened;
  }

  get session(): number {
    return this.#session;
  }

  // Whether the poller is still open in the session given.
  isCurrent(session: number): boolean {
    return this.#opened && this.#session === session;
  }

  // Opens afresh: every reply still in flight is dropped.
  open(): void {
    this.#opened = true;
    this.#session += 1;
    this.#applied = this.#started;
  }

  close(): void {
    this.#opened = false;
    this.#applied = this.#started;
  }

  // The number of a read or action that starts now.
  next(): number {
    return ++this.#started;
  }

  // Whether the reply to the request numbered `number` may still be applied, and marks it so.
  take(number: number): boolean {
    if (!this.#opened || number <= this.#applied) {
      return false;
    }
    this.#applied = number;
    return true;
  }
}
