// A fake Core as a child process for one test file, on the host and port the test chooses, with
// its state and request log reached through its control routes.
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";

const server = fileURLToPath(new URL("../../fixtures/core/server.mjs", import.meta.url));

export async function startFakeCore({ host = "127.0.0.1", port = 7437, state = {} } = {}) {
  const child = spawn(process.execPath, [server, "--host", host, "--port", String(port), "--exit-with-stdin"], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  await new Promise((resolve) => child.stdout.once("data", resolve));
  const origin = `http://${host}:${port}`;
  const control = async (method, route, body) => {
    const response = await fetch(`${origin}/__fake/${route}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const value = await response.json();
    if (!response.ok) {
      throw new Error(`fake Core ${route}: ${value.error}`);
    }
    return value;
  };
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
    stop: () => child.stdin.end(),
  };
}
