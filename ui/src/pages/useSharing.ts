import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";

import { call } from "../lib/commands";
import type { Connection } from "../lib/connections";
import { sharingState, type SharingState } from "../lib/replies";
import { invitation, SHARING_MINUTES } from "../lib/sharing";
import { emptySharingView, SharingPoller } from "../lib/sharingPoller";

export const SHARING_POLL_MS = 5_000;
export const COPIED_MS = 1_500;

export interface Sharing {
  sharing: SharingState;
  error: string;
  busy: boolean;
  copied: boolean;
  start: () => void;
  stop: () => void;
  copyInvite: () => void;
}

// The sharing status of the Core on this PC, read while the Settings page is shown, whether or not
// its section is drawn; nothing is asked without a saved connection on this PC.
export function useSharing(localConnection: Connection | undefined): Sharing {
  const [view, setView] = useState(emptySharingView);
  const [copied, setCopied] = useState(false);
  const endpointRef = useRef("");
  const endpoint = localConnection?.endpoint;
  endpointRef.current = endpoint ?? "";

  const poller = useMemo(
    () =>
      new SharingPoller(
        {
          read: () => call("sharing_status", { endpoint: endpointRef.current }),
          start: () => call("start_sharing", { endpoint: endpointRef.current, minutes: SHARING_MINUTES }),
          stop: () => call("stop_sharing", { endpoint: endpointRef.current }),
        },
        setView,
      ),
    [],
  );

  // Opened before the page can take a click, so that a start right away is not lost.
  useLayoutEffect(() => {
    poller.start();
    return () => poller.stop();
  }, [endpoint, poller]);

  useEffect(() => {
    if (endpoint === undefined) {
      return undefined;
    }
    void poller.read();
    const timer = window.setInterval(() => void poller.read(), SHARING_POLL_MS);
    return () => window.clearInterval(timer);
  }, [endpoint, poller]);

  const copiedTimer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(copiedTimer.current), []);

  const sharing = sharingState(view.status);
  const copyInvite = () => {
    const text = invitation(sharing);
    if (text === undefined) {
      return;
    }
    // Without a clipboard to write to, as after a refusal, nothing is shown.
    (navigator.clipboard?.writeText(text) ?? Promise.reject()).then(
      () => {
        setCopied(true);
        window.clearTimeout(copiedTimer.current);
        copiedTimer.current = window.setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => undefined,
    );
  };

  const withConnection = (action: "start" | "stop") => () => {
    if (endpoint !== undefined) {
      void poller.act(action);
    }
  };

  return {
    sharing,
    error: view.error,
    busy: view.busy,
    copied,
    start: withConnection("start"),
    stop: withConnection("stop"),
    copyInvite,
  };
}
