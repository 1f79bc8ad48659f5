import type { JSX } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";

import { call } from "../lib/commands";
import {
  AUTH_CHOICE_TEXTS,
  type AuthChoice,
  authChoices,
  choiceAfterLocation,
  pairingDigits,
  startingChoice,
  submission,
} from "../lib/connectionForm";
import type { Connection, ConnectionKind } from "../lib/connections";
import { errorText } from "../lib/errors";

interface ConnectionFormProps {
  initial: Connection | undefined;
  cloud: boolean;
  save: (record: Connection) => void;
  // Stores a record whose check ended after the form was left, without leaving the page now shown.
  keep: (record: Connection, opened: Connection | undefined) => void;
  cancel: () => void;
}

const SECRET_CAPTIONS: Partial<Record<AuthChoice, string>> = { bearer: "Cabinet token", pairing: "Pairing code", basic: "Password" };

type InputEvent = JSX.TargetedEvent<HTMLInputElement, Event>;

export function ConnectionForm({ initial, cloud, save, keep, cancel }: ConnectionFormProps) {
  // One id for as long as the form is open, so a retry tests and saves under the same one.
  const [id] = useState(() => initial?.id ?? crypto.randomUUID());
  // Leading blanks are not kept, so that a name of blanks is an empty one, which the field refuses.
  const [name, setName] = useState(initial?.name.trimStart() ?? "");
  const [address, setAddress] = useState(initial?.endpoint ?? "");
  const [kind, setKind] = useState<ConnectionKind>(initial?.kind ?? (cloud ? "cloud" : "memory"));
  const [choice, setChoice] = useState<AuthChoice>(() => startingChoice(initial, initial?.kind ?? (cloud ? "cloud" : "memory")));
  const [username, setUsername] = useState("");
  const [secret, setSecret] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  // Back and the footer stay usable while a check runs; its answer must not pull the user back.
  const left = useRef(false);
  useEffect(
    () => () => {
      left.current = true;
    },
    [],
  );
  const inCloud = kind === "cloud";
  const secretCaption = SECRET_CAPTIONS[choice];

  const setNameFrom = (input: HTMLInputElement) => {
    const kept = input.value.trimStart();
    // The field must show what is kept even when the state does not change.
    if (input.value !== kept) {
      input.value = kept;
    }
    setName(kept);
  };

  // The token, the code and the password share one value: what was typed for one is not the other.
  const choose = (next: AuthChoice) => {
    if (next !== choice) {
      setSecret("");
    }
    setChoice(next);
  };

  const setPairing = (input: HTMLInputElement, text: string) => {
    const digits = pairingDigits(text);
    // The field must show the digits even when the state does not change.
    input.value = digits;
    setSecret(digits);
  };

  const onSubmit = async (event: Event) => {
    event.preventDefault();
    setError("");
    setBusy(true);
    try {
      const { args, record } = submission({ id, name, address, kind, choice, username, secret }, initial);
      await call("connect_cabinet", args);
      if (left.current) {
        keep(record, initial);
        return;
      }
      setSecret("");
      save(record);
    } catch (failure) {
      if (!left.current) {
        setError(errorText(failure));
      }
    }
    if (!left.current) {
      setBusy(false);
    }
  };

  return (
    <>
      <div class="page-heading">
        <p class="eyebrow">YOUR MEMORY, CONNECTED</p>
        <h1>{initial ? "Edit connection" : "Connect a cabinet"}</h1>
        <p>{inCloud ? "Use the API address and cabinet token from your Cloud account." : "Connect a local, LAN, VPN, or remote cabinet."}</p>
      </div>
      <form class="connection-form" onSubmit={onSubmit}>
        <fieldset disabled={busy}>
          <label>
            Name
            <input type="text" placeholder="My cabinet" required maxLength={100} value={name} onInput={(event: InputEvent) => setNameFrom(event.currentTarget)} />
          </label>
          <label>
            Location
            <select
              value={kind}
              onChange={(event: JSX.TargetedEvent<HTMLSelectElement, Event>) => {
                const next = event.currentTarget.value === "cloud" ? "cloud" : "memory";
                setKind(next);
                choose(choiceAfterLocation(initial, next, choice));
              }}
            >
              <option value="memory">Local or network</option>
              {initial?.kind === "cloud" && <option value="cloud">Palvane Cloud</option>}
            </select>
          </label>
          <label>
            API address
            <input
              type="url"
              placeholder={inCloud ? "https://your-cloud-host/api" : "http://host:7437"}
              required
              readOnly={initial !== undefined}
              value={address}
              onInput={(event: InputEvent) => setAddress(event.currentTarget.value)}
            />
          </label>
          {inCloud && <p class="field-note">Cloud gateway addresses end in /api. Account sign-in stays in your browser.</p>}
          <label>
            Authentication
            <select value={choice} onChange={(event: JSX.TargetedEvent<HTMLSelectElement, Event>) => choose(event.currentTarget.value as AuthChoice)}>
              {authChoices(initial).map((option) => (
                <option key={option} value={option}>
                  {AUTH_CHOICE_TEXTS[option]}
                </option>
              ))}
            </select>
          </label>
          {choice === "basic" && (
            <label>
              Username
              <input type="text" autoComplete="username" required value={username} onInput={(event: InputEvent) => setUsername(event.currentTarget.value)} />
            </label>
          )}
          {secretCaption && (
            <label>
              {secretCaption}
              {choice === "pairing" ? (
                <input
                  key="pairing"
                  type="password"
                  autoComplete="off"
                  required
                  inputMode="numeric"
                  pattern="[0-9]{6}"
                  maxLength={6}
                  value={secret}
                  onInput={(event: InputEvent) => setPairing(event.currentTarget, event.currentTarget.value)}
                  // A paste may carry spaces or dashes that the length limit would count.
                  onPaste={(event: JSX.TargetedClipboardEvent<HTMLInputElement>) => {
                    const input = event.currentTarget;
                    const pasted = event.clipboardData?.getData("text") ?? "";
                    event.preventDefault();
                    const start = input.selectionStart ?? input.value.length;
                    const end = input.selectionEnd ?? input.value.length;
                    setPairing(input, input.value.slice(0, start) + pasted + input.value.slice(end));
                  }}
                />
              ) : (
                <input key="secret" type="password" autoComplete="off" required value={secret} onInput={(event: InputEvent) => setSecret(event.currentTarget.value)} />
              )}
            </label>
          )}
          {secretCaption && (
            <p class="field-note">
              {choice === "pairing"
                ? "The code registers this computer. The saved connection remains available after the code expires."
                : "Stored in Windows Credential Manager."}
            </p>
          )}
          {error && (
            <p class="error" role="alert">
              {error}
            </p>
          )}
          <button type="submit" class="primary-button">
            {busy ? "Checking connection…" : "Test & save connection"}
          </button>
          <button type="button" class="text-button" onClick={cancel}>
            Cancel
          </button>
        </fieldset>
      </form>
    </>
  );
}
