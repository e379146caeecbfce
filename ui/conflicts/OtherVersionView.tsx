// Another version of the note on screen, left by a sync tool: the
// differences, and the four ways to settle them. Nothing is deleted until
// the chosen text is on disk (the native side sees to that).
import type { ConflictChoice } from "../bridge/types";
import { joinVersions } from "./joinVersions";
import { versionDiff } from "./versionDiff";

export interface OtherVersionViewProps {
  noteTitle: string;
  noteText: string;
  otherText: string;
  // Who left it ("Syncthing") and its file name, for the heading.
  source: string;
  fileName: string;
  busy: boolean;
  onChoose(choice: ConflictChoice, text?: string): void;
  onClose(): void;
}

const TOOL_NAMES: Record<string, string> = {
  syncthing: "Syncthing",
  nextcloud: "Nextcloud",
  dropbox: "Dropbox",
  owncloud: "ownCloud",
  kelpa: "kelpa",
};

export function toolLabel(tool: string): string {
  return TOOL_NAMES[tool] ?? tool;
}

export function OtherVersionView({
  noteTitle,
  noteText,
  otherText,
  source,
  fileName,
  busy,
  onChoose,
  onClose,
}: OtherVersionViewProps) {
  const joined = joinVersions(noteText, otherText);
  const rows = versionDiff(noteText, otherText);
  return (
    <section className="other-version" aria-label="Other version">
      <header className="other-version-head">
        <h2>Another version of {noteTitle}</h2>
        <p className="other-version-source">
          Left by {source} as <code>{fileName}</code>. Lines marked − are only in this note, + only in the other
          version.
        </p>
      </header>
      <div className="other-version-diff" role="list">
        {rows.map((row, index) => (
          <div key={index} role="listitem" className={`diff-row diff-${row.kind}`}>
            <span className="diff-mark" aria-hidden="true">
              {row.kind === "note" ? "−" : row.kind === "other" ? "+" : " "}
            </span>
            <span className="diff-text">{row.text || "\u00a0"}</span>
          </div>
        ))}
      </div>
      <div className="other-version-actions">
        <button
          type="button"
          disabled={busy || joined.kind !== "joined"}
          title={
            joined.kind === "joined"
              ? "Keep every line of both versions in the note"
              : "The two versions change the same text differently: choose one of them"
          }
          onClick={() => joined.kind === "joined" && onChoose("useText", joined.text)}
        >
          Merge it in
        </button>
        <button type="button" disabled={busy} onClick={() => onChoose("keepNote")}>
          Keep this note's text
        </button>
        <button type="button" disabled={busy} onClick={() => onChoose("takeOther")}>
          Take the other text
        </button>
        <button type="button" disabled={busy} onClick={() => onChoose("keepAsNote")}>
          Keep it as its own note
        </button>
        <button type="button" className="other-version-close" disabled={busy} onClick={onClose}>
          Not now
        </button>
      </div>
    </section>
  );
}
