import { useCallback, useEffect, useRef, useState } from "react";
import { acceleratorFromKeyEvent } from "./accelerator";

// While recording, every key press belongs to the recorder: the listener runs
// in the capture phase on the window, ahead of the editor and the App's own
// Escape handling, and swallows each press.
export function useShortcutRecorder(onRecorded: (accelerator: string) => void) {
  const [isRecording, setIsRecording] = useState(false);
  const onRecordedRef = useRef(onRecorded);
  useEffect(() => {
    onRecordedRef.current = onRecorded;
  });

  useEffect(() => {
    if (!isRecording) return;
    // Presses that arrive before React re-renders must not record twice.
    let isDone = false;
    const handleKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      if (isDone) return;
      if (event.key === "Escape") {
        isDone = true;
        setIsRecording(false);
        return;
      }
      const accelerator = acceleratorFromKeyEvent(event);
      if (accelerator === null) return;
      isDone = true;
      setIsRecording(false);
      onRecordedRef.current(accelerator);
    };
    window.addEventListener("keydown", handleKeyDown, true);
    return () => window.removeEventListener("keydown", handleKeyDown, true);
  }, [isRecording]);

  const startRecording = useCallback(() => setIsRecording(true), []);
  return { isRecording, startRecording };
}
