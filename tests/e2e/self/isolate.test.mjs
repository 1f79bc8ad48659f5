// isolate.sh seen from outside: what a file is handed under /tmp is there in its namespaces, what
// it is not handed is not, what it leaves in its output folder comes out, and what the X server
// writes to its keymap folder stays in.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { copyFile, mkdir, mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

const e2eFolder = fileURLToPath(new URL("..", import.meta.url));

// A checkout under /tmp with the two scripts isolate.sh needs, beside what a build would hand in.
let root;
let inside;
const at = (...parts) => path.join(root, ...parts);
const keymapProbe = "/var/lib/xkb/palvane-isolate-probe";

const cases = [
  { what: "the checkout under /tmp", file: "checkout/README", seen: true },
  { what: "the folder of a program in a PALVANE_ variable", file: "build/bin/tool", seen: true },
  { what: "a folder in a PALVANE_ variable", file: "data/file", seen: true },
  { what: "the folder of a path among the arguments", file: "argument/file", seen: true },
  { what: "a folder under /tmp handed to nobody", file: "other/file", seen: false },
  // isolate.sh itself makes its session folder there, so the run succeeding shows the fresh one.
  { what: "the old content of a temporary folder in TMPDIR", file: "tmpdir/file", seen: false },
];

before(async () => {
  // /tmp itself, not the system temp folder: only /tmp is replaced in the namespaces.
  root = await mkdtemp("/tmp/palvane-isolate-");
  for (const script of ["tests/e2e/isolate.sh", "tests/support/with-keyring.sh"]) {
    await mkdir(path.dirname(at("checkout", script)), { recursive: true });
    await copyFile(path.join(e2eFolder, "../..", script), at("checkout", script));
  }
  for (const file of ["checkout/README", "build/bin/program", "build/bin/tool", "data/file", "argument/file", "other/file", "tmpdir/file"]) {
    await mkdir(path.dirname(at(file)), { recursive: true });
    await writeFile(at(file), file);
  }

  const probes = cases.map(({ file }) => at(file));
  const script = `for probe in $PROBES; do if [ -e "$probe" ]; then echo "$probe"; fi; done
echo written >"$PALVANE_E2E_OUTPUT/file"
echo written >${keymapProbe}`;
  const child = spawn(at("checkout/tests/e2e/isolate.sh"), ["sh", "-c", script, "sh", at("argument/file")], {
    env: {
      ...process.env,
      PROBES: probes.join(" "),
      TMPDIR: at("tmpdir"),
      PALVANE_PROGRAM: at("build/bin/program"),
      PALVANE_DATA: at("data"),
      PALVANE_E2E_OUTPUT: at("build/output/deeper"),
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  let stdout = "";
  child.stdout.on("data", (chunk) => (stdout += chunk));
  const code = await new Promise((resolve) => child.on("close", resolve));
  assert.equal(code, 0);
  inside = new Set(stdout.split("\n").filter(Boolean));
});

after(async () => {
  await rm(root, { recursive: true, force: true });
  await rm(keymapProbe, { force: true });
});

for (const { what, file, seen } of cases) {
  test(`inside: ${what} is ${seen ? "there" : "not there"}`, () => {
    assert.equal(inside.has(at(file)), seen);
  });
}

test("the output folder is made, and what is written there comes out", async () => {
  assert.equal(await readFile(at("build/output/deeper/file"), "utf8"), "written\n");
});

test("what is written to the keymap folder stays inside", async () => {
  await assert.rejects(stat(keymapProbe), { code: "ENOENT" });
});
