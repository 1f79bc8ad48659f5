import { useEffect } from "preact/hooks";

// What a person does to move the page; from then on it stays where they put it.
const TAKING_OVER = ["wheel", "pointerdown", "touchstart", "keydown"] as const;

// Brings the section with this id to the top, and keeps it there while the page fills in: reads
// that end late add or remove lines above it, or first make the page long enough to scroll. It
// lets go at the first scroll, click, touch or key of the person.
export function useSectionAtTop(id: string): void {
  useEffect(() => {
    if (!id) {
      return undefined;
    }
    const place = () => document.getElementById(id)?.scrollIntoView({ block: "start" });
    const changes = new MutationObserver(place);
    const release = () => {
      changes.disconnect();
      for (const type of TAKING_OVER) {
        window.removeEventListener(type, release, true);
      }
    };
    changes.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    for (const type of TAKING_OVER) {
      window.addEventListener(type, release, { capture: true, passive: true });
    }
    place();
    return release;
  }, [id]);
}
