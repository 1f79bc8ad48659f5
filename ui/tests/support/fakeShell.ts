export interface Call {
  command: string;
  args: Record<string, unknown>;
}

// Stands in for the shell's injected bridge: records calls and answers them from a table.
export class FakeShell {
  calls: Call[] = [];
  answers = new Map<string, (args: Record<string, unknown>) => unknown>();
  private nextEventId = 40;

  constructor() {
    this.answers.set("plugin:event|listen", () => this.nextEventId++);
    this.answers.set("plugin:event|unlisten", () => null);
  }

  invoke = (command: string, args: Record<string, unknown>): Promise<unknown> => {
    this.calls.push({ command, args });
    const answer = this.answers.get(command);
    if (!answer) {
      return Promise.reject(`Unknown command ${command}.`);
    }
    try {
      return Promise.resolve(answer(args));
    } catch (error) {
      return Promise.reject(error);
    }
  };

  callsOf(command: string): Record<string, unknown>[] {
    return this.calls.filter((call) => call.command === command).map((call) => call.args);
  }

  emit(eventName: string, payload: unknown) {
    window.__PALVANE__!.dispatchEvent!(eventName, JSON.stringify(payload));
  }
}
