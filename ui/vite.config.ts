import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

// The bundled fonts are under the SIL Open Font License, which asks that the licence travel with them.
function fontLicences(): Plugin {
  const packages = ["dm-sans", "newsreader"];
  return {
    name: "palvane-font-licences",
    apply: "build",
    generateBundle() {
      for (const name of packages) {
        const licence = fileURLToPath(new URL(`./node_modules/@fontsource/${name}/LICENSE`, import.meta.url));
        this.emitFile({ type: "asset", fileName: `licenses/${name}.txt`, source: readFileSync(licence) });
      }
    },
  };
}

export default defineConfig({
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  plugins: [fontLicences()],
  build: {
    target: "es2022",
    // The policy allows images only from the page's origin: no data: URLs for small assets.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "happy-dom",
    include: ["tests/**/*.test.{ts,tsx}"],
  },
});
