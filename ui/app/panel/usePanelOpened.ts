import { useEffect, useRef } from "react";
import { listenEvent, type Unlisten } from "../../bridge/commands";

export const PANEL_OPENED_EVENT = "kelpa://panel-opened";

// Calls the newest `onOpened` each time the native side reveals the panel.
// If the subscription fails the page works on without it.
export function usePanelOpened(onOpened: () => void): void {
  const onOpenedRef = useRef(onOpened);
  useEffect(() => {
    onOpenedRef.current = onOpened;
  });

  useEffect(() => {
    let isSubscribed = true;
    let unlisten: Unlisten | null = null;
    listenEvent(PANEL_OPENED_EVENT, () => onOpenedRef.current()).then(
      (stop) => {
        // The page may have gone before the subscription answered.
        if (isSubscribed) unlisten = stop;
        else stop();
      },
      () => {},
    );
    return () => {
      isSubscribed = false;
      unlisten?.();
    };
  }, []);
}
