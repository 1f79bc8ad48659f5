import markUrl from "./assets/palvane-mark.png";

// The panel's root. For now it draws the frame's brand over the cloud backdrop; the pages and the
// shared state join it as they are built.
export function App() {
  return (
    <div class="companion at-home">
      <div class="cloud-layer" aria-hidden="true" />
      <header class="companion-header">
        <button type="button" class="brand" aria-label="Palvane home">
          <img class="brand-mark" src={markUrl} alt="" aria-hidden="true" draggable={false} />
          <span class="brand-word">Palvane</span>
        </button>
      </header>
    </div>
  );
}
