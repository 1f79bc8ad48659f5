import { cleanup, render, screen } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";

import { App } from "../src/App";

afterEach(cleanup);

describe("App", () => {
  it("draws the frame's brand: the home button with the mark and the word", () => {
    const { container } = render(<App />);
    const brand = screen.getByRole("button", { name: "Palvane home" });
    expect(brand.textContent).toBe("Palvane");

    const mark = brand.querySelector("img.brand-mark");
    expect(mark).not.toBeNull();
    expect(mark!.getAttribute("alt")).toBe("");
    expect(mark!.getAttribute("aria-hidden")).toBe("true");
    expect(mark!.getAttribute("src")).toMatch(/palvane-mark\.png$/);

    const root = container.firstElementChild!;
    expect(root.className).toBe("companion at-home");
    expect(root.querySelector(".cloud-layer")!.getAttribute("aria-hidden")).toBe("true");
  });
});
