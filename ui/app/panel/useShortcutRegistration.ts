import { useEffect, useState } from "react";
import { syncGlobalShortcut } from "../../bridge/commands";
import { describeShortcutError } from "../../bridge/messages";
import { NATIVE_EVENTS } from "../nativeEvents";
import { useNativeEvent } from "../useNativeEvent";

// Registers `shortcut` as the global shortcut now and after every change, and
// answers the outcome as a line for the user. A slower answer to an older
// request never overwrites the outcome of a newer one. When the desktop
// answers later than the request, the native side says so and the page asks
// again.
export function useShortcutRegistration(shortcut: string): string | null {
  const [status, setStatus] = useState<string | null>(null);
  const [outcomeChanges, setOutcomeChanges] = useState(0);

  useNativeEvent(NATIVE_EVENTS.shortcutStatus, () => setOutcomeChanges((n) => n + 1));

  useEffect(() => {
    let isLatest = true;
    syncGlobalShortcut(shortcut).then(
      (text) => {
        if (isLatest) setStatus(String(text ?? ""));
      },
      (failure) => {
        if (isLatest) setStatus(describeShortcutError(failure, shortcut));
      },
    );
    return () => {
      isLatest = false;
    };
  }, [shortcut, outcomeChanges]);

  return status;
}
