import trash from "lucide-icon-node:trash";
import { useReducer } from "preact/hooks";

import { Icon } from "../frame/Icon";
import { call } from "../lib/commands";
import {
  CONFIRM_WORD,
  closedUninstall,
  uninstallArgs,
  uninstallEnabled,
  uninstallForm,
  uninstallHelp,
  uninstallLabel,
  uninstallOffered,
} from "../lib/coreBlocks";
import { errorText } from "../lib/errors";
import { textOf } from "../lib/replies";
import { useCoreLayout } from "./useCoreLayout";

interface CoreUninstallProps {
  removed: (result: string) => void;
}

export function CoreUninstall({ removed }: CoreUninstallProps) {
  const layout = useCoreLayout();
  const [form, dispatch] = useReducer(uninstallForm, closedUninstall);
  if (!uninstallOffered(layout)) {
    return null;
  }

  const uninstall = async () => {
    dispatch({ type: "start" });
    try {
      const result = await call("core_uninstall", uninstallArgs(form));
      dispatch({ type: "removed" });
      removed(textOf(result) ?? "");
    } catch (failure) {
      dispatch({ type: "failed", error: errorText(failure) });
    }
  };

  return (
    <div class="core-uninstall">
      {form.open ? (
        <div class="connection-form">
          <p class="section-help">{uninstallHelp(layout)}</p>
          <label class="check-line">
            {/* Fixed while the call runs: the choice on screen is the one being carried out. */}
            <input
              type="checkbox"
              disabled={form.busy}
              checked={form.removeData}
              onChange={(event) => dispatch({ type: "tick", removeData: event.currentTarget.checked })}
            />
            <span>Also delete my cabinet: every fact, session and document. This cannot be undone.</span>
          </label>
          {form.removeData && (
            <label>
              Type DELETE to confirm
              <input
                type="text"
                placeholder={CONFIRM_WORD}
                autoComplete="off"
                spellcheck={false}
                disabled={form.busy}
                value={form.confirmation}
                onInput={(event) => dispatch({ type: "confirm", text: event.currentTarget.value })}
              />
            </label>
          )}
          <div class="button-pair">
            <button type="button" class="soft-button" disabled={form.busy} onClick={() => dispatch({ type: "cancel" })}>
              Cancel
            </button>
            <button type="button" class="soft-button danger" disabled={!uninstallEnabled(form)} onClick={uninstall}>
              {uninstallLabel(form)}
            </button>
          </div>
        </div>
      ) : (
        <button type="button" class="text-button" onClick={() => dispatch({ type: "open" })}>
          <Icon node={trash} size={12} />
          Uninstall Palvane Core…
        </button>
      )}
      {form.error && (
        <p class="error" role="alert">
          {form.error}
        </p>
      )}
    </div>
  );
}
