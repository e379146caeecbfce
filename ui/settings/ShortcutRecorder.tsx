import { formatShortcutSymbols } from "./accelerator";
import { useShortcutRecorder } from "./useShortcutRecorder";

export function ShortcutRecorder({
  shortcut,
  onRecord,
}: {
  shortcut: string;
  onRecord: (accelerator: string) => void;
}) {
  const { isRecording, startRecording } = useShortcutRecorder(onRecord);
  return (
    <div className="shortcut-recorder">
      <div className="shortcut-display">
        <span className="shortcut-keys">{formatShortcutSymbols(shortcut)}</span>
      </div>
      <button
        type="button"
        className={isRecording ? "shortcut-record-button is-recording" : "shortcut-record-button"}
        onClick={startRecording}
      >
        {isRecording ? (
          <>
            <span className="shortcut-record-dot" aria-hidden="true" />
            Press keys…
          </>
        ) : (
          "Record"
        )}
      </button>
    </div>
  );
}
