import { useEffect, useRef } from "react";
import { listenEvent, type Unlisten } from "../bridge/commands";
import type { NativeEvent } from "./nativeEvents";

// Calls the newest `handler` with the event's payload each time the native
// side sends `event`, for as long as the component stays. If the subscription fails the page works on
// without it.
export function useNativeEvent(event: NativeEvent, handler: (payload: unknown) => void): void {
  const handlerRef = useRef(handler);
  useEffect(() => {
    handlerRef.current = handler;
  });

  useEffect(() => {
    let isSubscribed = true;
    let unlisten: Unlisten | null = null;
    listenEvent(event, (payload) => handlerRef.current(payload)).then(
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
