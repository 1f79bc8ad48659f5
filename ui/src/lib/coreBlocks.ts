// The install and uninstall blocks of the Core card: their texts from the Core layout, and the
// uninstall form, whose DELETE gate keeps the cabinet from being deleted by a slip.
import { member, textOf } from "./replies";

// Where the cabinet is or will be; absent until the layout is read, or when it names none.
export const layoutCabinet = (layout: unknown): string | undefined => textOf(member(layout, "cabinet"));

// Shown before the layout arrives; only a layout that says so hides it.
export const uninstallOffered = (layout: unknown): boolean => member(layout, "packaged") !== false;

export const INSTALL_SIZE_NOTE = "This downloads about 2 MB, plus about 35 MB for Node.js if this PC does not have it.";

export function installHelp(layout: unknown): string {
  const cabinet = layoutCabinet(layout);
  const where = cabinet === undefined ? "" : ` Your cabinet will be ${cabinet}.`;
  return `Palvane Core is not installed on this PC. Companion can install it: it runs in the background as you, starts when you sign in, and needs no administrator rights.${where}`;
}

export const installLabel = (progress: string): string => progress || "Install Palvane Core";

export function uninstallHelp(layout: unknown): string {
  const cabinet = layoutCabinet(layout);
  const at = cabinet === undefined ? "" : ` at ${cabinet}`;
  return `Stops Palvane Core and removes its service and program files. Your cabinet${at} and settings are kept, so installing again picks up where you left off.`;
}

export const CONFIRM_WORD = "DELETE";

export interface UninstallForm {
  open: boolean;
  removeData: boolean;
  confirmation: string;
  busy: boolean;
  error: string;
}

export const closedUninstall: UninstallForm = { open: false, removeData: false, confirmation: "", busy: false, error: "" };

export type UninstallEvent =
  | { type: "open" }
  | { type: "cancel" }
  | { type: "tick"; removeData: boolean }
  | { type: "confirm"; text: string }
  | { type: "start" }
  | { type: "removed" }
  | { type: "failed"; error: string };

export function uninstallForm(form: UninstallForm, event: UninstallEvent): UninstallForm {
  switch (event.type) {
    case "open":
      return { ...form, open: true, removeData: false, confirmation: "" };
    case "cancel":
      return { ...form, open: false };
    case "tick":
      // A word typed for one choice must not carry over to the other.
      return { ...form, removeData: event.removeData, confirmation: "" };
    case "confirm":
      return { ...form, confirmation: event.text };
    case "start":
      return { ...form, busy: true, error: "" };
    case "removed":
      return { ...form, open: false, busy: false };
    case "failed":
      return { ...form, busy: false, error: event.error };
  }
}

// Exactly the word: no other case, no spaces trimmed.
export function uninstallEnabled(form: UninstallForm): boolean {
  return !form.busy && (!form.removeData || form.confirmation === CONFIRM_WORD);
}

export function uninstallLabel(form: UninstallForm): string {
  if (form.busy) {
    return "Removing…";
  }
  return form.removeData ? "Uninstall and delete data" : "Uninstall Core";
}

export function uninstallArgs(form: UninstallForm): { removeData: boolean; confirm: string | null } {
  return { removeData: form.removeData, confirm: form.removeData ? form.confirmation : null };
}
