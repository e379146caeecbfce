import { effectiveTheme } from "../appearance";
import type { ColorScheme } from "../../shared/settings";
import { useSystemTheme } from "./useSystemTheme";

// The class the outermost element carries for the look in force: the chosen
// theme, or the desktop's own when the choice is "system".
export function useThemeClass(theme: string): { themeClass: string; effective: ColorScheme } {
  const systemTheme = useSystemTheme();
  const effective = effectiveTheme(theme, systemTheme);
  return { themeClass: effective === "dark" ? "theme-dark" : "theme-light", effective };
}
