// The sharing section's texts: which case it shows, the addresses, the expiry help line and the
// invitation. The status is read only through `sharingState`.
import { formatClock, MISSING } from "./format";
import type { SharingState } from "./replies";

// The cabinet shares for this long each time the page asks.
export const SHARING_MINUTES = 3;

export type SharingCase =
  | "connect" // no saved connection on this PC
  | "pairing" // shared, with a pairing code open
  | "shared" // shared, no code to show
  | "share"; // not shared, or nothing known

export function sharingCase(hasLocalConnection: boolean, sharing: SharingState): SharingCase {
  if (!hasLocalConnection) {
    return "connect";
  }
  if (sharing.active) {
    return sharing.code ? "pairing" : "shared";
  }
  return "share";
}

const portText = (sharing: SharingState) => (sharing.port === undefined ? MISSING : String(sharing.port));

export function shownAddress(sharing: SharingState): string {
  return sharing.address || `Port ${portText(sharing)}`;
}

export function invitationAddress(sharing: SharingState): string {
  return sharing.address || `http://this-computer:${portText(sharing)}`;
}

// The text "Copy invite" puts on the clipboard; none without a code.
export function invitation(sharing: SharingState): string | undefined {
  return sharing.code ? `${invitationAddress(sharing)}\n${sharing.code}` : undefined;
}

export function expiryHelp(sharing: SharingState): string {
  const until = sharing.expiresAt ? formatClock(sharing.expiresAt) : "it expires";
  return `Enter this code on the other computer before ${until}. Its registered connection remains available afterward.`;
}

// What the shared view shows: the paired computers as the cabinet counts them.
export function sharedLines(sharing: SharingState): { label: string; value: string }[] {
  return [
    { label: "Network access", value: "Shared" },
    { label: "Paired computers", value: String(sharing.pairedClients) },
  ];
}
