// Turning settings into what the page looks like: theme and editor font.
import type { ColorScheme, Theme } from "../shared/settings";

export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

export function systemColorScheme(): ColorScheme {
  try {
    if (typeof window.matchMedia !== "function") return "light";
    return window.matchMedia(DARK_SCHEME_QUERY).matches ? "dark" : "light";
  } catch {
    return "light";
  }
}

// Only "dark" selects the dark look; an unknown stored theme renders light.
export function effectiveTheme(theme: Theme | string, systemTheme: ColorScheme): ColorScheme {
  const chosen = theme === "system" ? systemTheme : theme;
  return chosen === "dark" ? "dark" : "light";
}

// Names that tell a family's kind. A stored family this system lacks, such as
// one chosen on another machine, still gets a fallback of the same kind.
const MONO_HINTS = ["mono", "code", "courier", "menlo", "consol", "jetbrains"];
const SANS_HINTS = ["sans"];
const DISPLAY_HINTS = ["serif", "georgia", "garamond", "palatino", "iowan", "times", "baskerville", "charter", "roman"];

// The chosen family first, then the stylesheet's stack of the same kind, so a
// family missing on this machine still falls back to something alike.
export function editorFontStack(fontFamily: string): string {
  const name = String(fontFamily);
  // Backslashes are escaped too, so a name ending in one cannot swallow the
  // closing quote.
  const quoted = `"${name.replaceAll("\\", "\\\\").replaceAll('"', '\\"')}"`;
  const lower = name.toLowerCase();
  if (MONO_HINTS.some((hint) => lower.includes(hint))) return `${quoted}, var(--mono)`;
  // "Noto Sans" and "Microsoft Sans Serif" are sans faces, whatever follows.
  if (SANS_HINTS.some((hint) => lower.includes(hint))) return `${quoted}, var(--sans)`;
  if (DISPLAY_HINTS.some((hint) => lower.includes(hint))) return `${quoted}, var(--display)`;
  return `${quoted}, var(--sans)`;
}
