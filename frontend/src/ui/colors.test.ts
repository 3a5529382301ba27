import { describe, expect, it } from "vitest";
import { MEMBER_COLORS } from "@/data/records";
import { avatarPaint, contrast } from "./colors";

const SURFACE = { light: "#ffffff", dark: "#18231e" };

describe("avatarPaint", () => {
  it.each([...MEMBER_COLORS, "#18231e", "#ffffff", "#000000", "#ffd400", "#abc"])("%s stands out 3:1 from the surface in both themes", (color) => {
    const paint = avatarPaint(color);
    expect(contrast(paint.light.bg, SURFACE.light)).toBeGreaterThanOrEqual(3);
    expect(contrast(paint.dark.bg, SURFACE.dark)).toBeGreaterThanOrEqual(3);
    expect(contrast(paint.light.bg, paint.light.ink)).toBeGreaterThanOrEqual(3);
    expect(contrast(paint.dark.bg, paint.dark.ink)).toBeGreaterThanOrEqual(3);
  });

  it.each([
    ["a colour that already stands out stays as it is", "#3b6fc4", "#3b6fc4", "#3b6fc4"],
    ["the darkest green is lightened in the dark theme only", "#102A23", "#102a23", "#647570"],
  ])("%s", (_, color, light, dark) => {
    const paint = avatarPaint(color);
    expect([paint.light.bg, paint.dark.bg]).toEqual([light, dark]);
  });

  it("leaves no colour and colours it cannot read to the theme", () => {
    expect(avatarPaint(null).dark).toEqual({ bg: "var(--primary)", ink: "var(--on-primary)" });
    expect(avatarPaint("var(--cat-gold)").light.bg).toBe("var(--cat-gold)");
  });
});

describe("contrast", () => {
  it.each([
    ["#000000", "#ffffff", 21],
    ["#ffffff", "#ffffff", 1],
    ["#777777", "#ffffff", 4.48],
  ])("%s on %s", (a, b, ratio) => {
    expect(contrast(a, b)).toBeCloseTo(ratio, 2);
  });
});
