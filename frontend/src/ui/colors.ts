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
