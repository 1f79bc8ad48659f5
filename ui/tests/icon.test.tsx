import { cleanup, render } from "@testing-library/preact";
import { ArrowUp, Check, CircleStop, Cpu, Settings, Trash2, X } from "lucide-preact";
import type { LucideIcon, LucideIconNode } from "lucide-preact";
import { afterEach, describe, expect, it } from "vitest";

import arrowUp from "lucide-icon-node:arrow-up";
import check from "lucide-icon-node:check";
import circleStop from "lucide-icon-node:circle-stop";
import cpu from "lucide-icon-node:cpu";
import cross from "lucide-icon-node:x";
import settings from "lucide-icon-node:settings";
import trash from "lucide-icon-node:trash";
import { Icon } from "../src/frame/Icon";

afterEach(cleanup);

// lucide's component, less the class names it adds, which nothing on the page reads.
function drawnByLucide(Component: LucideIcon, size: number, strokeWidth?: number): string {
  const svg = render(<Component size={size} strokeWidth={strokeWidth} aria-hidden="true" />).container.querySelector("svg")!;
  svg.removeAttribute("class");
  return svg.outerHTML;
}

function drawnByUs(node: LucideIconNode[], size: number, strokeWidth?: number): string {
  return render(<Icon node={node} size={size} strokeWidth={strokeWidth} />).container.querySelector("svg")!.outerHTML;
}

describe("Icon", () => {
  it.each([
    ["paths", Settings, settings, 14, undefined],
    ["many paths", Cpu, cpu, 14, undefined],
    ["circle and rect", CircleStop, circleStop, 12, undefined],
    ["an alias's data", Trash2, trash, 12, undefined],
    ["a single path", Check, check, 15, undefined],
    ["two paths", X, cross, 15, undefined],
    ["a stroke width of its own", ArrowUp, arrowUp, 12, 2.6],
  ] as const)("draws %s as lucide does", (_, Component, node, size, strokeWidth) => {
    const ours = drawnByUs(node, size, strokeWidth);
    cleanup();
    expect(ours).toBe(drawnByLucide(Component, size, strokeWidth));
  });
});
