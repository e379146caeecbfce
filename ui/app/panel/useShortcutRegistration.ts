import { useEffect, useState } from "react";
import { syncGlobalShortcut } from "../../bridge/commands";
import { describeShortcutError } from "../../bridge/messages";

// Registers `shortcut` as the global shortcut now and after every change, and
// answers the outcome as a line for the user. A slower answer to an older
// request never overwrites the outcome of a newer one.
export function useShortcutRegistration(shortcut: string): string | null {
  const [status, setStatus] = useState<string | null>(null);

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
  }, [shortcut]);

  return status;
}
