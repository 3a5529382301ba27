import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { contrast } from "./colors";

// Read as text: the test set-up hands style sheets to a page as nothing.
const sheet = (path: string) => readFileSync(resolve(__dirname, path), "utf8");
const app = sheet("styles.css");
const report = sheet("../pages/report/report.css");

// The colour tokens of a theme block of the style sheet, by name.
function tokens(css: string, selector: string): Record<string, string> {
  const start = css.indexOf(`${selector} {`);
  const block = css.slice(start, css.indexOf("}", start));
  return Object.fromEntries([...block.matchAll(/--([a-z0-9-]+):\s*(#[0-9a-f]{3,8})\b/gi)].map((m) => [m[1], m[2]]));
}

const THEMES = {
  light: tokens(app, ":root"),
  dark: tokens(app, ":root.dark"),
  report: tokens(report, ".report"),
};
const TEXT = ["ink", "ink-2", "muted", "faint"];
const SURFACES = ["bg", "surface", "sunken", "elevated", "soft"];

describe.each(Object.keys(THEMES) as Array<keyof typeof THEMES>)("%s theme", (theme) => {
  const t = THEMES[theme];
  const pairs = TEXT.flatMap((ink) => SURFACES.filter((s) => t[s]).map((surface) => [ink, surface] as const));
  it.each(pairs)("%s text on %s reads at 4.5:1 at least", (ink, surface) => {
    expect(t[ink]).toBeDefined();
    expect(contrast(t[ink], t[surface])).toBeGreaterThanOrEqual(4.5);
  });
  it("keeps helper text lighter than body text", () => {
    expect(contrast(t.faint, t.surface)).toBeLessThan(contrast(t.muted, t.surface));
  });
});
