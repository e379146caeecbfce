import { useEffect, useState } from "react";
import { listSystemFonts } from "../bridge/commands";
import { BUILT_IN_FONTS, mergeFontOptions } from "./fontOptions";

// The editor-font choices: the built-in names at once, extended by the
// installed families when the native side answers. Asked once per mount.
export function useFontOptions(): readonly string[] {
  const [options, setOptions] = useState<readonly string[]>(BUILT_IN_FONTS);

  useEffect(() => {
    let isMounted = true;
    listSystemFonts().then(
      (families) => {
        if (!isMounted) return;
        const names = Array.isArray(families) ? families.filter((name) => typeof name === "string") : [];
        setOptions(names.length > 0 ? mergeFontOptions(names) : BUILT_IN_FONTS);
      },
      () => {
        // Without the system list the built-in names still make a usable menu.
        if (isMounted) setOptions(BUILT_IN_FONTS);
      },
    );
    return () => {
      isMounted = false;
    };
  }, []);

  return options;
}
