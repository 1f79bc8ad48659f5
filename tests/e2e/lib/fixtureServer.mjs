// A Node fixture server of tests/fixtures as a child process for one test file, and the calls to
// its control routes under /__fake/.
import { spawn } from "node:child_process";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const fixturesFolder = fileURLToPath(new URL("../../fixtures/", import.meta.url));

// Starts <fixtures>/<script> with --exit-with-stdin and gives its first line of output. With
// `uid` it runs as that account (through setpriv, which needs root), from `fixtures`, a copy the
// account can read.
export async function startFixture(script, args, { fixtures = fixturesFolder, uid } = {}) {
  const file = path.join(fixtures, script);
  const node = [process.execPath, file, ...args, "--exit-with-stdin"];
  const [command, ...rest] =
    uid === undefined ? node : ["setpriv", `--reuid=${uid}`, `--regid=${uid}`, "--clear-groups", ...node];
  const child = spawn(command, rest, {
    stdio: ["pipe", "pipe", "inherit"],
    ...(uid === undefined ? {} : { cwd: fixtures }),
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
  // Resolves once the server has ended, so that a fixed port is free again.
  const stop = () =>
    new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) {
        resolve();
        return;
      }
      child.once("exit", resolve);
      child.stdin.end();
    });
  return { line, stop };
}

// One HTTP request on a connection of its own, answering the status and the body read as JSON.
// A kept-alive connection could be closed by the server just as the next request goes out on it,
// which a loaded machine makes likely; a fresh one each time rules that out.
export function requestJson(url, { method = "GET", body } = {}) {
  return new Promise((resolve, reject) => {
    const text = body === undefined ? undefined : JSON.stringify(body);
    const request = http.request(url, {
      method,
      agent: false,
      headers: text === undefined ? {} : { "content-type": "application/json", "content-length": Buffer.byteLength(text) },
    });
    request.on("error", reject);
    request.on("response", (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("error", reject);
      response.on("end", () => {
        try {
          resolve({ status: response.statusCode, value: JSON.parse(Buffer.concat(chunks).toString("utf8")) });
        } catch (error) {
          reject(error);
        }
      });
    });
    request.end(text);
  });
}

// One call to a control route under `prefix`: the answer's JSON, or an error naming the server.
export function fixtureControl(origin, server, prefix = "__fake") {
  return async (method, route, body) => {
    const { status, value } = await requestJson(`${origin}/${prefix}/${route}`, { method, body });
    if (status < 200 || status > 299) {
      throw new Error(`${server} ${route}: ${value.error}`);
    }
    return value;
  };
}
