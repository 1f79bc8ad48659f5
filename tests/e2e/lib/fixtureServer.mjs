// A Node fixture server of tests/fixtures as a child process for one test file, and the calls to
// its control routes under /__fake/.
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";

// Starts tests/fixtures/<script> with --exit-with-stdin and gives its first line of output.
export async function startFixture(script, args) {
  const file = fileURLToPath(new URL(`../../fixtures/${script}`, import.meta.url));
  const child = spawn(process.execPath, [file, ...args, "--exit-with-stdin"], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  let text = "";
  const line = await new Promise((resolve, reject) => {
    child.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) {
        resolve(text.slice(0, text.indexOf("\n")));
      }
    });
    child.on("exit", (code) => reject(new Error(`${script} ended with ${code}`)));
  });
  return { line, stop: () => child.stdin.end() };
}

// One call to a control route: the answer's JSON, or an error naming the server.
export function fixtureControl(origin, server) {
  return async (method, route, body) => {
    const response = await fetch(`${origin}/__fake/${route}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const value = await response.json();
    if (!response.ok) {
      throw new Error(`${server} ${route}: ${value.error}`);
    }
    return value;
  };
}
