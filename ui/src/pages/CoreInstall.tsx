import download from "lucide-icon-node:download";
import { useEffect, useRef, useState } from "preact/hooks";

import { Icon } from "../frame/Icon";
import { call } from "../lib/commands";
import { INSTALL_SIZE_NOTE, installHelp, installLabel } from "../lib/coreBlocks";
import { errorText } from "../lib/errors";
import { textOf } from "../lib/replies";
import { subscribe } from "../lib/subscription";
import { listen } from "../native";
import { useCoreLayout } from "./useCoreLayout";

interface CoreInstallProps {
  installed: (result: string) => void;
}

export function CoreInstall({ installed }: CoreInstallProps) {
  const layout = useCoreLayout();
  const [progress, setProgress] = useState("");
  const [error, setError] = useState("");
  // Progress counts only while this block's install runs: a stray text after its end would leave
  // the button disabled, and an empty one would free it too early.
  const running = useRef(false);

  useEffect(
    () =>
      subscribe(() =>
        listen<unknown>("core-install", ({ payload }) => {
          const text = textOf(payload);
          if (running.current && text) {
            setProgress(text);
          }
        }),
      ),
    [],
  );

  const install = async () => {
    running.current = true;
    setProgress("Starting…");
    setError("");
    try {
      const result = await call("core_install", {});
      installed(textOf(result) ?? "");
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      running.current = false;
      setProgress("");
    }
  };

  return (
    <>
      <p class="section-help">{installHelp(layout)}</p>
      <button type="button" class="primary-button" disabled={progress !== ""} onClick={install}>
        <Icon node={download} size={13} />
        {installLabel(progress)}
      </button>
      {progress !== "" && (
        <p class="section-help" role="status">
          {INSTALL_SIZE_NOTE}
        </p>
      )}
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
    </>
  );
}
