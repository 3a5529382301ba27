/**
 * The faces of the page's fonts that the screens draw with beyond what the lock screen shows: the
 * rupee sign sits in another face of the same family, loaded only once text asks for it. Asked for
 * by the first screen's layout after an unlock, that face was fetched and read then, in a long
 * frame; asked for here, once the lock screen is painted, it is in by the time a password is typed.
 */
import { afterPaint } from "@/engines/slices";

// The names styles.css gives the two families (--font-sans, --font-mono).
const FAMILIES = ["Geist Variable", "Geist Mono Variable"];
// Text that falls in every face a screen's figures need: Latin letters and digits, and the rupee sign.
const TEXT = "a0₹";

/** Loads the faces ahead, once the page has painted its first frame; a page without fonts to load (a test page) asks nothing. */
export function loadFontsAhead(): void {
  void afterPaint().then(() => {
    const fonts = typeof document === "undefined" ? undefined : document.fonts;
    if (!fonts) return;
    // A face that cannot be loaded is drawn as it would have been anyway: nothing to report.
    for (const family of FAMILIES) fonts.load(`1em "${family}"`, TEXT).catch(() => undefined);
  });
}
