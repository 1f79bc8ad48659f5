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

// The maker's web host comes from the build settings (CMake hands it over) so that it is written
// in one place; the page's own tests run with a stand-in.
function makerWebHost(mode: string): string {
  const host = process.env.PALVANE_MAKER_WEB_HOST;
  if (mode === "test") {
    return "https://maker.test";
  }
  if (!host) {
    throw new Error("PALVANE_MAKER_WEB_HOST is not set: build the page through CMake, which hands it over.");
  }
  return host;
}

export default defineConfig(({ mode }) => ({
  define: { __PALVANE_MAKER_WEB_HOST__: JSON.stringify(makerWebHost(mode)) },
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
}));
