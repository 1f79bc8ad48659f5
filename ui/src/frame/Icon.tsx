import type { LucideIconNode } from "lucide-preact";
import { createElement } from "preact";

interface IconProps {
  node: LucideIconNode[];
  size: number;
  strokeWidth?: number;
}

// A lucide icon drawn as lucide's own component draws it. Ours are decoration beside a text or a
// control's label, so always hidden from assistive technology.
export function Icon({ node, size, strokeWidth = 2 }: IconProps) {
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width={strokeWidth}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {node.map(([tag, attributes]) => createElement(tag, attributes))}
    </svg>
  );
}
