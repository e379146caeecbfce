import { useEffect, useMemo, useState } from "react";
import { listSystemFonts } from "../bridge/commands";
import { type FontOption, fontOptionsFor } from "./fontOptions";

// The editor-font choices for the chosen family: the built-in names at once,
// then what this system has once the native side answers. Asked once per
// mount.
export function useFontOptions(current: string): readonly FontOption[] {
  // null until a usable list arrives: an empty answer or a failure tells
  // nothing about what is installed.
  const [installed, setInstalled] = useState<readonly string[] | null>(null);

  useEffect(() => {
    let isMounted = true;
    listSystemFonts().then(
      (families) => {
        if (!isMounted) return;
        const names = Array.isArray(families) ? families.filter((name) => typeof name === "string") : [];
        setInstalled(names.length > 0 ? names : null);
      },
      () => {
        // Without the system list the built-in names still make a usable menu.
        if (isMounted) setInstalled(null);
      },
    );
    return () => {
      isMounted = false;
    };
  }, []);

  return useMemo(() => fontOptionsFor(installed, String(current)), [installed, current]);
}
