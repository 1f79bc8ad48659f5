// The Companion's update feed (tests/fixtures/update-feed) for one test file, on a free loopback
// port, and the environment that points the program at it.
import { fixtureControl, startFixture } from "./fixtureServer.mjs";

export async function startUpdateFeed() {
  const server = await startFixture("update-feed/server.mjs", ["--port", "0"]);
  const { address } = JSON.parse(server.line);
  const control = fixtureControl(address, "update feed");
  return {
    address,
    // The program's environment: this feed, and no proxy between.
    env: {
      PALVANE_COMPANION_FEED: `${address}/latest.json`,
      http_proxy: undefined,
      https_proxy: undefined,
      all_proxy: undefined,
      HTTP_PROXY: undefined,
      HTTPS_PROXY: undefined,
      ALL_PROXY: undefined,
    },
    // Replaces the given parts of the state: feed, omit, exe, feedFaults, exeFaults.
    configure: (changes) => control("POST", "state", changes),
    reset: async (changes = {}) => {
      await control("POST", "reset");
      await control("POST", "state", changes);
    },
    requests: () => control("GET", "requests"),
    // Stalled responses send the rest of their body, or lose their connection: the count.
    resume: async () => (await control("POST", "resume")).count,
    cut: async () => (await control("POST", "cut")).count,
    stop: server.stop,
  };
}
