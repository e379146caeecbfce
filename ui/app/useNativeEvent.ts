import { useEffect, useRef } from "react";
import { listenEvent, type Unlisten } from "../bridge/commands";
import type { NativeEvent } from "./nativeEvents";

// Calls the newest `handler` each time the native side sends `event`, for as
// long as the component stays. If the subscription fails the page works on
// without it.
export function useNativeEvent(event: NativeEvent, handler: () => void): void {
  const handlerRef = useRef(handler);
  useEffect(() => {
    handlerRef.current = handler;
  });

  useEffect(() => {
    let isSubscribed = true;
    let unlisten: Unlisten | null = null;
    listenEvent(event, () => handlerRef.current()).then(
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
  }, [event]);
}
