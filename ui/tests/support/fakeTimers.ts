import { act } from "@testing-library/preact";
import { vi } from "vitest";

// Moves vitest's fake clock on inside act, so that what the timers start is drawn before a look.
export const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

// Runs what is due now: answers already given and timers of 0 ms.
export const settle = () => advance(0);
