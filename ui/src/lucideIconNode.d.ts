// `lucide-icon-node:<name>`: the shapes of lucide's icon <name>, as the page build reads them.
declare module "lucide-icon-node:*" {
  import type { LucideIconNode } from "lucide-preact";

  const node: LucideIconNode[];
  export default node;
}
