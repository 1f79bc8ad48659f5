// The connection form's rules: the choices it offers, the address it accepts, and what it sends and
// saves for each choice.
import type { ArgsOf, Credential } from "./commands";
import type { Connection, ConnectionKind } from "./connections";

export type AuthChoice = "keep" | "none" | "pairing" | "bearer" | "basic";

export const AUTH_CHOICE_TEXTS: Record<AuthChoice, string> = {
  keep: "Keep saved credential",
  none: "No authentication",
  pairing: "Temporary six-digit code",
  bearer: "Cabinet token",
  basic: "Username and password",
};

export const ADDRESS_RULE = "Use an HTTP or HTTPS API address without embedded credentials.";
export const PAIRING_RULE = "Enter the six-digit sharing code shown on the other computer.";

export function authChoices(initial: Connection | undefined): AuthChoice[] {
  const always: AuthChoice[] = ["none", "pairing", "bearer", "basic"];
  return initial?.authenticated === true ? ["keep", ...always] : always;
}

export function startingChoice(initial: Connection | undefined, kind: ConnectionKind): AuthChoice {
  if (initial?.authenticated === true) {
    return "keep";
  }
  return kind === "cloud" ? "bearer" : "none";
}

// A new connection's choice follows its location; an edited one keeps its own.
export function choiceAfterLocation(initial: Connection | undefined, kind: ConnectionKind, choice: AuthChoice): AuthChoice {
  if (initial) {
    return choice;
  }
  return kind === "cloud" ? "bearer" : "none";
}

// What a pairing field keeps of what was typed or pasted.
export function pairingDigits(text: string): string {
  return text.replace(/[^0-9]/g, "").slice(0, 6);
}

// The address as it is saved: parsed, checked, and without one trailing "/". The parser's own
// error stands for an address that does not parse.
export function normalAddress(text: string): string {
  const url = new URL(text.trim());
  const plain = url.username === "" && url.password === "" && url.search === "" && url.hash === "";
  if ((url.protocol !== "http:" && url.protocol !== "https:") || !plain) {
    throw new Error(ADDRESS_RULE);
  }
  return url.href.endsWith("/") ? url.href.slice(0, -1) : url.href;
}

export interface FormValues {
  id: string;
  name: string;
  address: string;
  kind: ConnectionKind;
  choice: AuthChoice;
  username: string;
  secret: string;
}

function credentialFor(values: FormValues): Credential | null {
  switch (values.choice) {
    case "keep":
    case "none":
      return null;
    case "pairing":
      if (!/^[0-9]{6}$/.test(values.secret)) {
        throw new Error(PAIRING_RULE);
      }
      return { mode: "pairing", username: null, secret: values.secret };
    case "bearer":
      return { mode: "bearer", username: null, secret: values.secret };
    case "basic":
      return { mode: "basic", username: values.username, secret: values.secret };
  }
}

export interface Submission {
  args: ArgsOf<"connect_cabinet">;
  record: Connection;
}

// The call to test the settings with and the record to save once it succeeds; throws the form's
// own sentence when a check fails.
export function submission(values: FormValues, initial: Connection | undefined): Submission {
  const endpoint = normalAddress(values.address);
  const auth = credentialFor(values);
  const authMode = values.choice === "keep" ? initial?.authMode : values.choice === "none" ? undefined : values.choice;
  const record: Connection = {
    id: values.id,
    name: values.name.trim(),
    endpoint,
    kind: values.kind,
    authenticated: values.choice !== "none",
    ...(authMode ? { authMode } : {}),
  };
  return { args: { id: values.id, endpoint, auth, keepCredentials: values.choice === "keep" }, record };
}
