// A Windows-like PC for the Core management commands, one per test file inside isolate.sh's
// namespaces (so 127.0.0.1:7437 and :8780 are the file's own): a fresh stand-in root as
// SystemRoot, a profile and a Program Files folder whose names hold a space, node.exe stand-ins,
// a PATH of the world's own folders only, and the release server on 127.0.0.1:8780 as the release
// channel. Commands run through palvane-invoke.
import { existsSync } from "node:fs";
import { chmod, cp, mkdir, mkdtemp, readdir, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { fixtureControl, requestJson, startFixture } from "./fixtureServer.mjs";
import { connects, required, run, waitFor } from "./harness.mjs";

export const invokeProgram = required("PALVANE_INVOKE");
const windowsTools = required("PALVANE_WINDOWS_TOOLS");
const fakeCoreFolder = fileURLToPath(new URL("../../fixtures/core/", import.meta.url));

export const coreAddress = "http://127.0.0.1:7437";
export const releaseAddress = "http://127.0.0.1:8780";
export const nodeDistBase = `${releaseAddress}/dist/`;
// The progress texts of an install from nothing of release 1.4.0, the one the tests publish first.
export const freshInstallTexts = [
  "Reading the Palvane release channel…",
  "Looking for Node.js…",
  "Downloading Palvane Core v1.4.0…",
  "Unpacking Palvane Core…",
  "Registering the Palvane service…",
  "Waiting for Palvane Core to start…",
];

const toolPaths = [
  "System32/schtasks.exe",
  "System32/tasklist.exe",
  "System32/taskkill.exe",
  "System32/tar.exe",
  "System32/cmd.exe",
  "System32/where.exe",
  "System32/conhost.exe",
  "System32/explorer.exe",
  "System32/WindowsPowerShell/v1.0/powershell.exe",
  "explorer.exe",
];

// The text of a node.exe stand-in that lies at `self`: it answers the ABI query itself and runs
// the real node with everything else, naming itself as the node that Core's tool registers.
export function nodeWrapperText(self, abi) {
  const quoted = (text) => `'${text.replaceAll("'", "'\\''")}'`;
  return [
    "#!/bin/sh",
    "# node.exe for tests: reports its own Node ABI, runs the real node otherwise.",
    'if [ "$#" = 2 ] && [ "$1" = -p ] && [ "$2" = process.versions.modules ]; then',
    `  printf '%s\\n' ${quoted(abi)}`,
    "  exit 0",
    "fi",
    `export FAKE_NODE_EXE=${quoted(self)}`,
    `exec ${quoted(process.execPath)} "$@"`,
    "",
  ].join("\n");
}

async function writeNodeWrapper(file, abi) {
  await mkdir(path.dirname(file), { recursive: true });
  await writeFile(file, nodeWrapperText(file, abi));
  await chmod(file, 0o755);
}

async function startReleaseServer(root) {
  const server = await startFixture("release/server.mjs", ["--root", root, "--port", "8780"]);
  const control = fixtureControl(releaseAddress, "release server", "__release");
  return {
    // A fake Core release that installs and runs; `fakeCore` holds its behaviour knobs.
    publish: (options) => control("POST", "publish", { fakeCore: {}, ...options }),
    publishNode: (options) => control("POST", "node", options),
    faults: (faults) => control("POST", "faults", faults),
    clearFaults: () => control("DELETE", "faults"),
    log: () => control("GET", "log"),
    clearLog: () => control("DELETE", "log"),
    stop: server.stop,
  };
}

const thenArguments = (calls) => calls.flatMap(([command, args = {}]) => ["--then", command, JSON.stringify(args)]);
const inCallOrder = (answers) => [...answers].sort((a, b) => (a.index ?? 0) - (b.index ?? 0));

// The world of one test file. `nodeAbi` gives Program Files a node.exe stand-in with that ABI
// (none when null); `env` adds variables (undefined removes one).
export async function newCoreWorld(name, { nodeAbi = "127", env = {} } = {}) {
  const root = await mkdtemp(path.join(tmpdir(), `palvane-core-${name}-`));
  const systemRoot = path.join(root, "Windows");
  for (const tool of toolPaths) {
    const link = path.join(systemRoot, tool);
    await mkdir(path.dirname(link), { recursive: true });
    await symlink(windowsTools, link);
  }
  const profile = path.join(root, "Users", "Test User");
  const programFiles = path.join(root, "Program Files");
  const bin = path.join(root, "bin");
  const channel = path.join(root, "channel");
  const toolsLog = path.join(root, "tools.log");
  await Promise.all([profile, programFiles, bin, channel].map((folder) => mkdir(folder, { recursive: true })));
  const programNode = path.join(programFiles, "nodejs", "node.exe");
  if (nodeAbi !== null) {
    await writeNodeWrapper(programNode, nodeAbi);
  }
  const release = await startReleaseServer(channel);

  const environment = {
    PATH: bin,
    HOME: profile,
    USERPROFILE: profile,
    ProgramFiles: programFiles,
    SystemRoot: systemRoot,
    PALVANE_CORE_CHANNEL: `${releaseAddress}/channel/manifest.json`,
    PALVANE_TOOLS_LOG: toolsLog,
    ...env,
  };
  for (const [key, value] of Object.entries(environment)) {
    if (value === undefined) {
      delete environment[key];
    }
  }

  // One palvane-invoke run: the "core-install" payloads in order, and each answer.
  const invokeWith = async (args, { timeout = 150000, env: extra = {} } = {}) => {
    const env = { ...environment, ...extra };
    for (const [key, value] of Object.entries(extra)) {
      if (value === undefined) {
        delete env[key];
      }
    }
    const result = await run(invokeProgram, args, { env, timeout });
    const lines = result.stdout
      .split("\n")
      .filter((line) => line !== "")
      .map((line) => JSON.parse(line));
    return {
      code: result.code,
      stderr: result.stderr,
      events: lines.filter((line) => line.event === "core-install").map((line) => line.payload),
      lines,
      answers: lines.filter((line) => "ok" in line),
    };
  };
  const driverOptions = ["--node-dist-base", nodeDistBase];

  const schtasks = (...args) =>
    run(path.join(systemRoot, "System32", "schtasks.exe"), args, { env: environment });

  // What the program takes from this PC: everything but HOME, which stays the program run's own.
  const { HOME: _home, ...programVariables } = environment;

  return {
    root,
    systemRoot,
    profile,
    programFiles,
    programNode,
    env: environment,
    // For startPanel's `env`: the program then runs its Core commands on this PC.
    programEnv: programVariables,
    release,
    home: path.join(profile, ".palvane"),
    cabinet: path.join(profile, "Palvane", "Cabinet"),
    writeNodeWrapper,
    // One call, then each of `then` ([command, args]) once every call before it has answered,
    // all in one process; `answer` is the first call's, `answers` all of them in order.
    invoke: async (command, args = {}, { then = [], timeout, env } = {}) => {
      const result = await invokeWith([...driverOptions, command, JSON.stringify(args), ...thenArguments(then)], {
        timeout,
        env,
      });
      return { ...result, answer: result.answers[0], answers: inCallOrder(result.answers) };
    },
    // Calls as [command, args, delayMs?], started together, then `then` as above.
    parallel: async (calls, { then = [], timeout } = {}) => {
      const result = await invokeWith(
        [...driverOptions, "--parallel", JSON.stringify(calls), ...thenArguments(then)],
        { timeout },
      );
      return { ...result, answers: inCallOrder(result.answers) };
    },
    // Changes the knobs of the release installed at home/lib/<version> (tests/fixtures/core/lib/
    // behaviour.mjs), for what its tool and service do from now on.
    setBehaviour: async (version, knobs, home = path.join(profile, ".palvane")) => {
      const file = path.join(home, "lib", version, "lib", "behaviour.json");
      const current = JSON.parse(await readFile(file, "utf8"));
      await writeFile(file, `${JSON.stringify({ ...current, ...knobs })}\n`);
    },
    // Puts a wrapper in place of a tool of the stand-in root: the calls for which the bash test
    // `when` holds are counted, and those whose number `fails` (a bash test of $count) picks
    // fail with "Access is denied."; every other call goes to the stand-in.
    wrapTool: async (tool, { when = "true", fails }) => {
      const file = path.join(systemRoot, "System32", tool);
      const counter = `${file}.count`;
      await rm(file);
      await writeFile(
        file,
        [
          "#!/bin/bash",
          `if ${when}; then`,
          // Builtins only: the world's PATH holds no system tools.
          `  count=0; [[ -f ${JSON.stringify(counter)} ]] && read -r count < ${JSON.stringify(counter)}`,
          `  count=$((count + 1)); echo "$count" > ${JSON.stringify(counter)}`,
          `  if ${fails}; then echo "Access is denied."; exit 1; fi`,
          "fi",
          `exec -a "$0" ${JSON.stringify(windowsTools)} "$@"`,
          "",
        ].join("\n"),
      );
      await chmod(file, 0o755);
    },
    // The stand-in again in place of a wrapped tool.
    unwrapTool: async (tool) => {
      const file = path.join(systemRoot, "System32", tool);
      await rm(file);
      await rm(`${file}.count`, { force: true });
      await symlink(windowsTools, file);
    },
    // Registers the fake Core of a source checkout (a ".git" file, the API in packages/api) as
    // the task, run by the world's node; answers the checkout's folder.
    installCheckout: async function () {
      const checkout = path.join(root, "src", "palvane core");
      const api = path.join(checkout, "packages", "api");
      await mkdir(api, { recursive: true });
      await cp(fakeCoreFolder, api, { recursive: true });
      await writeFile(path.join(api, "lib", "behaviour.json"), `${JSON.stringify({ api: "beside" })}\n`);
      await writeFile(path.join(checkout, ".git"), "gitdir: /src/core/.git/worktrees/core\n");
      await this.registerWithTool(path.join(api, "lib", "cli.mjs"), this.home);
      return checkout;
    },
    // Copies the release installed at home/lib/<version> to another home, points that home's
    // lib/current at it and registers it: a Core home that no install of ours would make.
    installElsewhere: async function (home, version = "1.4.0") {
      const release = path.join(home, "lib", version);
      await cp(path.join(this.home, "lib", version), release, { recursive: true });
      await symlink(release, path.join(home, "lib", "current"));
      await this.registerWithTool(path.join(release, "lib", "cli.mjs"), home);
    },
    // Runs `install` of the fake Core's tool at `cli` for `home` with the world's node.
    registerWithTool: async function (cli, home) {
      const installed = await run(this.programNode, [cli, "--home", home, "install", "--method", "windows-task", "--yes"], {
        env: environment,
      });
      if (installed.code !== 0) {
        throw new Error(`Core's tool could not install: ${installed.stderr}`);
      }
      // Settled once the service has written down its processes, which it does when Core listens.
      await waitFor(() => existsSync(path.join(home, "service", "palvane.pid")), "Core running from its task");
    },
    // The calls the stand-ins (and Core's tool) made so far, one record each.
    toolCalls: async () => {
      if (!existsSync(toolsLog)) {
        return [];
      }
      return (await readFile(toolsLog, "utf8"))
        .split("\n")
        .filter((line) => line !== "")
        .map((line) => JSON.parse(line));
    },
    taskExists: () => existsSync(path.join(systemRoot, "System32", "Tasks", "palvane")),
    schtasks,
    coreAnswers: () => connects(7437),
    // Ends the task Palvane and deletes it, then waits until nothing answers on 7437.
    removeTask: async () => {
      await schtasks("/End", "/TN", "Palvane");
      await schtasks("/Delete", "/TN", "Palvane", "/F");
      await waitFor(async () => !(await connects(7437)), "nothing answering on 127.0.0.1:7437");
    },
    end: async function () {
      if (this.taskExists()) {
        await this.removeTask();
      }
      await release.stop();
    },
  };
}

// Every entry below the folder, as relative paths with "/" after folders, in order; none when it
// does not exist.
export async function listing(folder) {
  const entries = [];
  const walk = async (at) => {
    let names;
    try {
      names = (await readdir(path.join(folder, at), { withFileTypes: true })).sort((a, b) =>
        a.name.localeCompare(b.name),
      );
    } catch (error) {
      if (error.code === "ENOENT" || error.code === "ENOTDIR") {
        return;
      }
      throw error;
    }
    for (const entry of names) {
      const relative = at === "" ? entry.name : `${at}/${entry.name}`;
      entries.push(entry.isDirectory() ? `${relative}/` : relative);
      if (entry.isDirectory()) {
        await walk(relative);
      }
    }
  };
  await walk("");
  return entries;
}

// The GET /health version of whatever answers at Core's address.
export async function healthVersion() {
  return (await requestJson(`${coreAddress}/health`)).value.version;
}
