/**
 * Display preferences that belong to this computer, kept in the web
 * view's local storage. Read and write failures are swallowed: a failed
 * read counts as absent, a failed write is ignored.
 */

export type Theme = "system" | "light" | "dark";

export function readStored(key: string, fallbackKey?: string): string | null {
  try {
    const v = window.localStorage.getItem(key);
    if (v !== null || !fallbackKey) return v;
    return window.localStorage.getItem(fallbackKey);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    /* storage unavailable: the preference lasts for this session only */
  }
}

export const THEME_KEY = "brisvale.theme";

/** The saved theme; the former product's key is read when ours is absent. */
export function readTheme(): Theme {
  const v = readStored(THEME_KEY, "tamsel.theme");
  return v === "light" || v === "dark" || v === "system" ? v : "system";
}

export function saveTheme(theme: Theme): void {
  writeStored(THEME_KEY, theme);
}

/** Sets or clears the class "dark" on the root element; "system" follows the platform now. */
export function applyTheme(theme: Theme): void {
  const dark =
    theme === "dark" ||
    (theme === "system" && typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches);
  document.documentElement.classList.toggle("dark", dark);
}
