// Add-on lists a hostile cabinet could send to the add-ons page: markup, script addresses, long
// texts, wrong types and deep JSON in every member a card reads, and a very long list.
import { deep, longText, markup, scriptUrl } from "./hostile.mjs";

export function hostileAddonList() {
  return {
    data: [
      {
        id: "embeddings",
        name: markup[0],
        summary: markup[1],
        description: longText,
        state: "installing",
        enabled: true,
        supported: true,
        info: { model: markup[2], device: scriptUrl, deviceSetting: markup[0], gpuBackend: longText, provider: deep(), boxes: markup[1], detail: markup[2] },
        job: { phase: markup[0], progress: { done: markup[1], total: deep() }, detail: longText, error: markup[2] },
      },
      {
        id: "tabulet",
        name: scriptUrl,
        summary: deep(),
        description: markup[2],
        state: "error",
        enabled: true,
        supported: true,
        info: { boxes: deep(), detail: longText },
        job: { error: markup[0], detail: markup[1] },
      },
      { id: markup[1], name: longText, summary: longText, description: scriptUrl, state: markup[0], supported: true, info: deep(), job: deep() },
      {
        id: "embeddings",
        name: deep(),
        state: "on",
        enabled: true,
        supported: true,
        downloadBytes: markup[2],
        info: { model: deep(), device: markup[0], deviceSetting: deep(), gpuBackend: markup[1] },
      },
      { id: scriptUrl, name: "Sized", state: "available", supported: true, downloadBytes: deep(), info: "info" },
      { id: "measured", name: "Measured", state: "installing", job: { phase: "setup", progress: { done: -5, total: 100 }, detail: markup[0] } },
      "x",
      null,
      7,
      [markup[0]],
    ],
  };
}

export const longAddonList = (count = 2000) => ({
  data: Array.from({ length: count }, (_, index) => ({
    id: `addon-${index}`,
    name: `Add-on ${index}`,
    summary: markup[index % markup.length],
    description: "One of many.",
    state: ["available", "on", "off", "error", "installing"][index % 5],
    supported: true,
  })),
});
