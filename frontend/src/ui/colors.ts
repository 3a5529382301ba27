/** Colours of asset classes and of lists without their own, as token references. */

export const CATEGORY_COLORS: Readonly<Record<string, string>> = {
  stocks: "var(--cat-stocks)",
  real_estate: "var(--cat-property)",
  mf_equity: "var(--cat-equity)",
  fixed: "var(--cat-fixed)",
  retirement: "var(--cat-retirement)",
  mf_debt: "var(--cat-debt)",
  gold: "var(--cat-gold)",
  cash: "var(--cat-cash)",
  insurance: "var(--cat-insurance)",
  other: "var(--cat-other)",
};

export const PALETTE: readonly string[] = [
  "var(--cat-stocks)",
  "var(--cat-property)",
  "var(--cat-equity)",
  "var(--cat-fixed)",
  "var(--cat-retirement)",
  "var(--cat-cash)",
  "var(--cat-debt)",
  "var(--cat-insurance)",
];

export function paletteColor(i: number): string {
  return PALETTE[((i % PALETTE.length) + PALETTE.length) % PALETTE.length];
}

// ------------------------------------------------------------ avatars

/** The surface an avatar sits on in each theme (the `--surface` token's values). */
const SURFACE = { light: "#ffffff", dark: "#18231e" } as const;
/** Initials: white, or the light theme's ink on a light disc. */
const LIGHT_TEXT = "#ffffff";
const DARK_TEXT = "#17211d";

type Rgb = [number, number, number];

function parseHex(hex: string): Rgb | null {
  const m = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(hex.trim());
  if (!m) return null;
  const h = m[1].length === 3 ? [...m[1]].map((c) => c + c).join("") : m[1];
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16)) as Rgb;
}

const toHex = (rgb: Rgb) => `#${rgb.map((v) => Math.round(v).toString(16).padStart(2, "0")).join("")}`;

function luminance([r, g, b]: Rgb): number {
  const lin = (v: number) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

/** The contrast ratio of two colours, 1 to 21. */
export function contrast(a: string, b: string): number {
  const x = parseHex(a);
  const y = parseHex(b);
  if (!x || !y) return 1;
  const [hi, lo] = [luminance(x), luminance(y)].sort((p, q) => q - p);
  return (hi + 0.05) / (lo + 0.05);
}

/**
 * The colour nearest to `hex` that stands out from `surface` at least 3:1: mixed step by step
 * towards white on a dark surface and towards black on a light one.
 */
function standOut(hex: string, surface: string): string {
  const rgb = parseHex(hex)!;
  const towards: Rgb = luminance(parseHex(surface)!) < 0.2 ? [255, 255, 255] : [0, 0, 0];
  for (let t = 0; t <= 1; t += 0.05) {
    const mixed = toHex(rgb.map((v, i) => v + (towards[i] - v) * t) as Rgb);
    if (contrast(mixed, surface) >= 3) return mixed;
  }
  return toHex(towards);
}

export interface AvatarPaint {
  bg: string;
  ink: string;
}

/**
 * A member's avatar disc and initials in the light and the dark theme. A stored colour keeps
 * its hue and is only lightened or darkened as far as it must to stand out 3:1 from the surface.
 */
export function avatarPaint(color: string | null | undefined): { light: AvatarPaint; dark: AvatarPaint } {
  if (!color || !parseHex(color)) {
    const themed = { bg: color || "var(--primary)", ink: "var(--on-primary)" };
    return { light: themed, dark: themed };
  }
  const paint = (surface: string): AvatarPaint => {
    const bg = standOut(color, surface);
    return { bg, ink: contrast(bg, LIGHT_TEXT) >= contrast(bg, DARK_TEXT) ? LIGHT_TEXT : DARK_TEXT };
  };
  return { light: paint(SURFACE.light), dark: paint(SURFACE.dark) };
}
