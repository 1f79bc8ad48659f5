import { useEffect, useState } from "preact/hooks";

import { call } from "../lib/commands";

// The Core layout, read once when the block is first drawn; absent until it comes, and for good
// when the read fails, since the block only words itself with it.
export function useCoreLayout(): unknown {
  const [layout, setLayout] = useState<unknown>(undefined);
  useEffect(() => {
    let current = true;
    call("core_layout", {}).then(
      (reply) => current && setLayout(reply),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);
  return layout;
}
