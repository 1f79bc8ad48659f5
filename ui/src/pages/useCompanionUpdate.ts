import { useEffect, useState } from "preact/hooks";

import { call } from "../lib/commands";
import { type CompanionAction, companionCheckRejected, type CompanionUpdateStatus, offeredVersion } from "../lib/companionUpdate";
import { errorText } from "../lib/errors";

export interface CompanionUpdate {
  update: CompanionUpdateStatus | undefined;
  action: CompanionAction;
  error: string;
  check: () => Promise<void>;
  apply: () => Promise<void>;
}

// The Companion's own update: checked each time the Settings page opens.
export function useCompanionUpdate(): CompanionUpdate {
  const [update, setUpdate] = useState<CompanionUpdateStatus | undefined>(undefined);
  // The check starts as the page opens: its button never offers a second one in between.
  const [action, setAction] = useState<CompanionAction>("checking");
  const [error, setError] = useState("");

  const check = async () => {
    setAction("checking");
    setError("");
    try {
      setUpdate(await call("companion_update_check", {}));
    } catch (failure) {
      setUpdate(companionCheckRejected(failure));
    }
    setAction(undefined);
  };

  // On success the Companion ends and its new version starts: nothing here follows.
  const apply = async () => {
    const version = offeredVersion(update);
    if (version === undefined) {
      return;
    }
    setAction("updating");
    setError("");
    try {
      await call("companion_update_apply", { version });
    } catch (failure) {
      setError(errorText(failure));
      setAction(undefined);
    }
  };

  useEffect(() => {
    void check();
  }, []);

  return { update, action, error, check, apply };
}
