import { useEffect, useState } from "react";
import { DARK_SCHEME_QUERY, systemColorScheme } from "../appearance";
import type { ColorScheme } from "../../shared/settings";

// The desktop's light or dark appearance, kept current for the page's life so
// a "system" theme switches the moment the desktop does.
export function useSystemTheme(): ColorScheme {
  const [systemTheme, setSystemTheme] = useState<ColorScheme>(systemColorScheme);

  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    let query: MediaQueryList;
    try {
      query = window.matchMedia(DARK_SCHEME_QUERY);
    } catch {
      return;
    }
    const follow = (event: { matches: boolean }) => setSystemTheme(event.matches ? "dark" : "light");
    // The appearance may have changed between the first render and now.
    follow(query);
    if (typeof query.addEventListener === "function") {
      query.addEventListener("change", follow);
      return () => query.removeEventListener("change", follow);
    }
    query.addListener(follow);
    return () => query.removeListener(follow);
  }, []);

  return systemTheme;
}
