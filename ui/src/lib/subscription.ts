// One event subscription whose end may be asked for before the subscription itself is in place.
export type Unlisten = () => Promise<void> | void;

export function subscribe(start: () => Promise<Unlisten>): () => void {
  let ended = false;
  let unlisten: Unlisten | undefined;
  const stop = (fn: Unlisten) => {
    // A failure to end a subscription is of no consequence to the page.
    Promise.resolve()
      .then(fn)
      .catch(() => undefined);
  };
  start().then(
    (fn) => {
      if (ended) {
        stop(fn);
      } else {
        unlisten = fn;
      }
    },
    () => undefined,
  );
  return () => {
    if (ended) {
      return;
    }
    ended = true;
    if (unlisten) {
      stop(unlisten);
    }
  };
}
