import { useEffect, useState } from "react";
import { listenEvent, syncGlobalShortcut, type Unlisten } from "../../bridge/commands";
import { describeShortcutError } from "../../bridge/messages";

// Sent by the native side when the desktop answers later than the request
// (a shortcut portal may first ask the user): asking again gets the outcome.
export const SHORTCUT_STATUS_EVENT = "kelpa://shortcut-status";

// Registers `shortcut` as the global shortcut now and after every change, and
// answers the outcome as a line for the user. A slower answer to an older
// request never overwrites the outcome of a newer one.
export function useShortcutRegistration(shortcut: string): string | null {
  const [status, setStatus] = useState<string | null>(null);
  const [outcomeChanges, setOutcomeChanges] = useState(0);

  useEffect(() => {
    let isSubscribed = true;
    let unlisten: Unlisten | null = null;
    listenEvent(SHORTCUT_STATUS_EVENT, () => setOutcomeChanges((n) => n + 1)).then(
      (stop) => {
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
