import { useCallback, useEffect, useState } from "react";
import { getTrayIconState } from "../../bridge/commands";
import { asTrayIconState, reachHint, type TrayIconState } from "../../shared/desktopReach";
import { NATIVE_EVENTS } from "../nativeEvents";
import { useNativeEvent } from "../useNativeEvent";

// How long a showing waits for the desktop to say whether a tray draws
// kelpa's icon (it decides within about two seconds of the start).
const TRAY_PATIENCE_MS = 4000;
const TRAY_POLL_MS = 500;

// On a desktop where nothing shows kelpa's icon and no shortcut is bound, the
// first showing says how to reach kelpa again; once, until dismissed or the
// next showing. Answers the line to show, or null, and how to dismiss it.
export function useReachHint(
  shortcutStatus: string | null,
  alreadyShown: boolean,
  markShown: () => void,
): { hint: string | null; dismiss: () => void } {
  const [tray, setTray] = useState<TrayIconState | null>(null);
  const [isOpen, setIsOpen] = useState(false);

  useNativeEvent(NATIVE_EVENTS.panelOpened, () => {
    setIsOpen(false);
    if (alreadyShown) return;
    const startedAt = Date.now();
    const ask = () => {
      getTrayIconState().then(
        (answer) => {
          const state = asTrayIconState(answer);
          if (state === "pending" && Date.now() - startedAt < TRAY_PATIENCE_MS) {
            setTimeout(ask, TRAY_POLL_MS);
            return;
          }
          setTray(state);
          if (state === "none") setIsOpen(true);
        },
        () => undefined,
      );
    };
    ask();
  });

  const hint = isOpen ? reachHint(tray, shortcutStatus) : null;
  useEffect(() => {
    if (hint !== null && !alreadyShown) markShown();
  }, [hint !== null, alreadyShown]);
  const dismiss = useCallback(() => setIsOpen(false), []);
  return { hint, dismiss };
}
