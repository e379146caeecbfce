import { useCallback, useState } from "react";
import { messageOf } from "../../bridge/messages";
import type { NoteSession } from "../noteSession/noteSession";

// Why a flow's last step failed, shown inside the sheet or dialog that
// covers the page; the page's error line gets the same text.
export function useFlowError(session: NoteSession) {
  const [error, setError] = useState<string | null>(null);
  const fail = useCallback(
    (failure: unknown) => {
      const message = messageOf(failure);
      setError(message);
      session.showError(message);
    },
    [session],
  );
  const succeed = useCallback(() => {
    setError(null);
    session.showError(null);
  }, [session]);
  const clear = useCallback(() => setError(null), []);
  return { error, fail, succeed, clear };
}
