// A fake Core as a child process for one test file, on the host and port the test chooses, with
// its state and request log reached through its control routes.
import { fixtureControl, startFixture } from "./fixtureServer.mjs";

// `as` runs it as another account: { uid, fixtures } as startFixture takes them.
export async function startFakeCore({ host = "127.0.0.1", port = 7437, state = {}, as = {} } = {}) {
  const server = await startFixture("core/server.mjs", ["--host", host, "--port", String(port)], as);
  const origin = `http://${host}:${port}`;
  const control = fixtureControl(origin, "fake Core");
  // The state goes through the control route: a hostile one is too large for a command line.
  await control("POST", "state", state);
  return {
    origin,
    state: () => control("GET", "state"),
    configure: (changes) => control("POST", "state", changes),
    reset: async (changes = state) => {
      await control("POST", "reset");
      await control("POST", "state", changes);
    },
    requests: () => control("GET", "requests"),
    stop: server.stop,
  };
}
