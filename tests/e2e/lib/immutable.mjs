// Marks a file immutable (chattr +i), so that even root cannot replace it. Only root may, and only
// on a file system that supports it: answers the function that undoes it, or null where it did
// not take, for the test to skip.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

export async function makeImmutable(file) {
  try {
    await run("chattr", ["+i", file]);
  } catch {
    return null;
  }
  return () => run("chattr", ["-i", file]);
}
