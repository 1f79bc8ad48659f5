// The panel's page runs in a web process of its own. When that process dies, the page is loaded
// again and takes its state back from local storage; a page whose process dies after every load
// is loaded again only a few times. Only the web process opens a GL driver.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readdir, readFile, readlink } from "node:fs/promises";
import http from "node:http";
import path from "node:path";
import {
  displayForFile,
  e2eTest,
  newProfile,
  program,
  programEnv,
  programProcesses,
  startPanel,
  toolCalls,
  waitFor,
} from "./lib/harness.mjs";
import { storeOnDisk, waitForSavedList } from "./lib/pages.mjs";

const screen = displayForFile();

// The web processes alive in this file's process namespace: only its own program starts them.
async function webProcesses() {
  const found = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      if (path.basename(await readlink(`/proc/${entry}/exe`)) === "WebKitWebProcess") {
        found.push(Number(entry));
      }
    } catch {
      // gone, or a zombie
    }
  }
  return found;
}

// The one web process that is alive, once there is exactly one that is not among `old`.
const newWebProcess = (old) =>
  waitFor(async () => {
    const alive = await webProcesses();
    return alive.length === 1 && !old.includes(alive[0]) && alive[0];
  }, "a new web process");

// A cabinet that only counts the requests it gets: the page's refresh asks every saved one.
async function countingCabinet(state) {
  const cabinet = { requests: 0 };
  const server = http.createServer((request, response) => {
    cabinet.requests++;
    response.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  state.defer(() => new Promise((resolve) => server.close(resolve)));
  cabinet.endpoint = `http://127.0.0.1:${server.address().port}`;
  return cabinet;
}

e2eTest("a killed web process leaves the panel served again, with its saved state", async (state) => {
  const cabinet = await countingCabinet(state);
  const { driver, profile } = await startPanel(state, screen.display, "web-process");
  // The driver ends its session when the page's process dies, and leaves the program running.
  state.defer(async () => {
    for (const pid of await programProcesses()) {
      process.kill(pid, "SIGKILL");
    }
    await waitFor(async () => (await webProcesses()).length === 0, "the web processes to end");
  });
  // Saved behind the running page's back: only a page that starts afresh reads it.
  const entry = { id: "lab", name: "Lab cabinet", endpoint: cabinet.endpoint, kind: "memory", authenticated: false };
  await waitForSavedList(driver);
  await storeOnDisk(driver, profile, "palvane.connections.v2", JSON.stringify([entry]));
  assert.equal(cabinet.requests, 0);

  const killed = await newWebProcess([]);
  process.kill(killed, "SIGKILL");
  await newWebProcess([killed]);
  // The page runs again, reads its list from local storage and asks the native side about it.
  await waitFor(() => cabinet.requests > 0, "the saved cabinet asked by the page served again");
  assert.equal((await programProcesses()).length, 1, "the program runs on");
});

e2eTest("a page whose web process dies after every load is loaded again three times, then left", async (state) => {
  state.display = screen.display;
  const profile = await newProfile("web-process-loop");
  const env = programEnv(profile, screen.display);
  const child = spawn(program, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  let ended = false;
  child.on("exit", () => (ended = true));
  state.defer(async () => {
    child.kill();
    await waitFor(() => ended, "the program to end");
  });

  // Each load of the page asks for the Core's update status, which queries PowerShell: a load
  // has run its script once its call is in the tools log.
  const loads = async () => (await toolCalls(profile, "powershell.exe")).length;
  const seen = [];
  for (let load = 1; load <= 4; load++) {
    const process_ = await newWebProcess(seen);
    seen.push(process_);
    await waitFor(async () => (await loads()) >= load, `load ${load} of the page`);
    process.kill(process_, "SIGKILL");
  }
  await waitFor(() => stderr.includes("the page is not loaded again"), "the program to leave the page");
  assert.deepEqual(await webProcesses(), []);
  assert.equal(stderr.match(/loading the page again/g)?.length, 3, stderr);
  assert.equal(ended, false, "the program runs on");
  assert.deepEqual(await programProcesses(), [child.pid]);
});

// Whether a process has the GL driver mapped, and the value of a variable in its environment.
async function glDriverOpen(pid) {
  return /\/dri\/\w+_dri\.so$/m.test(await readFile(`/proc/${pid}/maps`, "utf8"));
}
async function environmentValue(pid, name) {
  const entries = (await readFile(`/proc/${pid}/environ`, "utf8")).split("\0");
  return entries.find((entry) => entry.startsWith(`${name}=`))?.slice(name.length + 1);
}

const mesaVendor = "/usr/share/glvnd/egl_vendor.d/50_mesa.json";
for (const { name, vendors, programOpensGl } of [
  { name: "the loader's own", vendors: undefined, programOpensGl: false },
  { name: "a list of GL drivers chosen by the user", vendors: mesaVendor, programOpensGl: true },
]) {
  e2eTest(`with ${name}, the page's web process opens the GL driver and the program only where the user chose one`, async (state) => {
    const { driver } = await startPanel(state, screen.display, "gl-driver", {
      env: { __EGL_VENDOR_LIBRARY_FILENAMES: vendors },
    });
    await waitForSavedList(driver);
    const [own] = await programProcesses();
    const web = await newWebProcess([]);
    assert.equal(await glDriverOpen(own), programOpensGl);
    assert.equal(await glDriverOpen(web), true);
    // What the program was given reaches its web process unchanged.
    assert.equal(await environmentValue(web, "__EGL_VENDOR_LIBRARY_FILENAMES"), vendors);
  });
}
