// The only module that talks to the desktop shell. The shell injects `window.__PALVANE__` before
// the page's scripts run: `invoke` calls a command by name with its arguments, and the shell hands
// events to the page by calling `dispatchEvent(eventName, payloadJson)`, which this module sets.

export interface ShellBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  dispatchEvent?: (eventName: string, payloadJson: string) => void;
}

declare global {
  interface Window {
    __PALVANE__?: ShellBridge;
  }
}

export interface NativeEvent<T> {
  event: string;
  payload: T;
}

export type EventHandler<T> = (event: NativeEvent<T>) => void;

export type Unlisten = () => Promise<void>;

interface Subscription {
  event: string;
  handler: EventHandler<unknown>;
}

const subscriptions = new Map<number, Subscription>();
let lastHandlerId = 0;

function bridge(): ShellBridge {
  const shell = window.__PALVANE__;
  if (!shell) {
    throw new Error("The Palvane shell is not available.");
  }
  if (shell.dispatchEvent !== deliver) {
    shell.dispatchEvent = deliver;
  }
  return shell;
}

function deliver(eventName: string, payloadJson: string): void {
  const payload: unknown = JSON.parse(payloadJson);
  for (const subscription of [...subscriptions.values()]) {
    if (subscription.event === eventName) {
      subscription.handler({ event: eventName, payload });
    }
  }
}

// Resolves with the command's JSON value; rejects with its error text.
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke(command, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

// Subscribes `handler` to a native event; the returned function ends the subscription.
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
  lastHandlerId += 1;
  const id = lastHandlerId;
  subscriptions.set(id, { event, handler: handler as EventHandler<unknown> });
  let eventId: unknown;
  try {
    eventId = await invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler: id });
  } catch (error) {
    subscriptions.delete(id);
    throw error;
  }
  return async () => {
    // Only the first call ends it; later calls have nothing left to do.
    if (!subscriptions.delete(id)) {
      return;
    }
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}
