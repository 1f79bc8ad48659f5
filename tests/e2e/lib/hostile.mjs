// Replies a hostile cabinet could send, and the check that the page showed them as plain text.

export const markup = [
  '<img src=x onerror="window.__hostile=1;alert(1)">',
  "<script>window.__hostile=1</script>",
  "<b data-hostile>bold</b>",
];
export const scriptUrl = "javascript:window.__hostile=1";
export const longText = `${"w".repeat(99_990)}-long-end`;

// Nested arrays and objects, inside the native side's depth limit.
export function deep(levels = 100) {
  let value = "bottom";
  for (let level = 0; level < levels; ++level) {
    value = level % 2 ? [value] : { down: value };
  }
  return value;
}

const text = (index) => [...markup, scriptUrl, longText][index % 5];

// A health reply whose every member the pages read is hostile text or of the wrong type.
export function hostileHealth(seed = 0) {
  return {
    ok: true,
    version: text(seed),
    counts: { documents: text(seed + 1), docs: deep() },
    storage: { ok: true, adapter: text(seed + 2), location: longText },
    tabulet: { enabled: true, ok: true, boxes: text(seed + 3) },
    embeddings: { provider: deep(), ok: true, detail: ["gpu"], device: text(seed + 4) },
  };
}

export function hostileTabulets() {
  return {
    data: [
      { name: markup[0], items: { files: deep() }, state: longText, building: "yes" },
      { name: scriptUrl, items: "many", state: markup[2] },
      { name: deep(), state: deep() },
      7,
      null,
      markup[1],
    ],
    meta: { enabled: true, truncated: true, returned: markup[2], available: deep(), runtime: { ok: false, detail: longText } },
  };
}

export function hostileAddons() {
  return { data: [{ id: "embeddings", info: { device: markup[0], provider: deep(), gpuBackend: [1], deviceSetting: {} } }, "x", null] };
}

// Run before any hostile page is visited: counts policy violations from then on.
export const watchPolicy = (driver) =>
  driver.executeScript(`window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => window.__violations.push(event.violatedDirective));`);

// What a hostile payload would have left on the page; everything is empty when none took effect.
export const hostileTraces = (driver) =>
  driver.executeScript(`const main = document.querySelector('main');
    return {
      elements: [...document.querySelectorAll('[data-hostile], img[src="x"], main script, main a[href]')].map((element) => element.outerHTML.slice(0, 80)),
      ran: window.__hostile === undefined ? [] : [String(window.__hostile)],
      violations: window.__violations ?? ['no listener'],
      overflow: Math.max(0, main.scrollWidth - main.clientWidth, document.documentElement.scrollWidth - document.documentElement.clientWidth),
    };`);
