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

// `lucide-icon-node:<name>` is the shape list of lucide's icon <name> alone, for src/frame/Icon.tsx
// to draw: lucide's per-icon components and their context, class merging and attribute building are
// larger than the drawings. lucide's `key` on each shape is left out: an icon's shapes never
// reorder, so they need no keys.
function lucideIconNodes(): Plugin {
  const prefix = "lucide-icon-node:";
  return {
    name: "palvane-lucide-icon-nodes",
    resolveId(id) {
      return id.startsWith(prefix) ? "\0" + id : undefined;
    },
    async load(id) {
      if (!id.startsWith("\0" + prefix)) {
        return undefined;
      }
      const name = id.slice(prefix.length + 1);
      if (!/^[a-z0-9-]+$/.test(name)) {
        throw new Error(`no lucide icon is called ${name}`);
      }
      const file = new URL(`./node_modules/lucide-preact/dist/esm/icons/${name}.mjs`, import.meta.url);
      const { __iconData } = (await import(file.href)) as {
        __iconData: { node: [string, Record<string, unknown>][] };
      };
      const shapes = __iconData.node.map(([tag, { key: _key, ...attributes }]) => [tag, attributes]);
      return `export default ${JSON.stringify(shapes)};`;
    },
  };
}

// The maker's web host of the build settings: handed over by CMake, else the default that
// cmake/app_config.cmake sets, so that it is written in one place. The page's own tests run with a
// stand-in.
function makerWebHost(mode: string): string {
  if (mode === "test") {
    return "https://maker.test";
  }
  const handed = process.env.PALVANE_MAKER_WEB_HOST;
  if (handed) {
    return handed;
  }
  const settings = readFileSync(fileURLToPath(new URL("../cmake/app_config.cmake", import.meta.url)), "utf8");
  const found = /^set\(PALVANE_MAKER_WEB_HOST "([^"]+)"/m.exec(settings);
  if (!found) {
    throw new Error("cmake/app_config.cmake sets no PALVANE_MAKER_WEB_HOST");
  }
  return found[1]!;
}

export default defineConfig(({ mode }) => ({
  define: { __PALVANE_MAKER_WEB_HOST__: JSON.stringify(makerWebHost(mode)) },
  // The classic form, h(type, props, ...children), is shorter in the page script than the automatic
  // runtime's jsx(type, { ..., children: [...] }); both make the same vnodes, and tsconfig's
  // react-jsx types the elements just the same.
  esbuild: { jsx: "transform", jsxFactory: "h", jsxFragment: "Fragment", jsxInject: `import { Fragment, h } from "preact"` },
  plugins: [fontLicences(), lucideIconNodes()],
  build: {
    target: "es2022",
    // The policy allows images only from the page's origin: no data: URLs for small assets.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    // The page script travels inside the executable: terser's further passes take 4 % off it, and
    // inlining only functions without variables of their own leaves less for brotli to store.
    minify: "terser",
    terserOptions: {
      module: true,
      ecma: 2020,
      compress: { passes: 3, inline: 2 },
    },
  },
  test: {
    environment: "happy-dom",
    include: ["tests/**/*.test.{ts,tsx}"],
  },
}));
