// The panel asks X which window holds the focus when it loses it, and walks up from that window,
// which may be another program's and may vanish meanwhile. GDK ends a program on an X error that
// no trap catches; the walk answers instead.
import assert from "node:assert/strict";
import { displayForFile, e2eTest, required, run } from "./lib/harness.mjs";

const screen = displayForFile();
const windowWalk = required("PALVANE_WINDOW_WALK");

e2eTest("the walk over windows answers for a window that another program destroyed", async (state) => {
  state.display = screen.display;
  const result = await run(windowWalk, [], { env: { ...process.env, DISPLAY: screen.display } });
  assert.deepEqual(
    { code: result.code, signal: result.signal, stdout: result.stdout },
    { code: 0, signal: null, stdout: "inside=yes deeper=yes beside=no gone=no\n" },
    result.stderr,
  );
});
