// The order of a poller's replies: reads and actions are numbered as they start, and a reply is
// applied only while the poller is open and when it is newer than the newest one applied, so a
// state never moves backwards.
export class ReplyOrder {
  #started = 0;
  #applied = 0;
  #opened = false;

  get isOpen(): boolean {
    return this.#opened;
  }

  // Opens afresh: every reply still in flight is dropped.
  open(): void {
    this.#opened = true;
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
