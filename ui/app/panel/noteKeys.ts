import { useEffect, useRef } from "react";

// The panel's own keys: Ctrl+O hands the note on screen to its default
// application, Ctrl+Shift+O shows it in the file manager, Alt+Left /
// Alt+Right step through the days, and Ctrl+F searches every note and day
// from any screen. Plain arrows stay with the editor.
export type NoteKeyAction = "open-in-default-app" | "reveal-in-file-manager" | "previous-day" | "next-day" | "search";

type KeyFacts = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey" | "repeat">;

export function noteKeyAction(event: KeyFacts): NoteKeyAction | null {
  if (event.metaKey) return null;
  // The letter the layout types, as other programs read shortcuts; on a
  // layout without Latin letters, the key where O sits.
  const letter = (latin: string) =>
    /^[a-z]$/i.test(event.key) ? event.key.toLowerCase() === latin : event.code === `Key${latin.toUpperCase()}`;
  if (event.ctrlKey && !event.altKey && letter("o")) {
    if (event.repeat) return null;
    return event.shiftKey ? "reveal-in-file-manager" : "open-in-default-app";
  }
  if (event.ctrlKey && !event.altKey && !event.shiftKey && letter("f")) return event.repeat ? null : "search";
  if (event.altKey && !event.ctrlKey && !event.shiftKey) {
    if (event.key === "ArrowLeft") return "previous-day";
    if (event.key === "ArrowRight") return "next-day";
  }
  return null;
}

// Handlers answer whether they acted; a key that does nothing on this screen
// keeps its default, so the page's other uses of it still work.
export type NoteKeyHandlers = Record<NoteKeyAction, () => boolean>;

// A key some element already handled is theirs, except in the editor:
// ProseMirror cancels arrows it merely looks at, yet binds nothing to these.
function isClaimedByAnElement(event: KeyboardEvent): boolean {
  if (!event.defaultPrevented) return false;
  const target = event.target;
  return !(target instanceof Element && target.closest(".ProseMirror") !== null);
}

// Listens on the window in the bubbling phase, so a field or dialog that
// claims a key first keeps it, and always acts on the newest handlers.
export function useNoteKeys(handlers: NoteKeyHandlers): void {
  const handlersRef = useRef(handlers);
  useEffect(() => {
    handlersRef.current = handlers;
  });

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.isComposing || isClaimedByAnElement(event)) return;
      const action = noteKeyAction(event);
      if (action === null) return;
      if (handlersRef.current[action]()) event.preventDefault();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
