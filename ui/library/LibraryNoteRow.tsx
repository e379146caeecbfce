import type { CSSProperties } from "react";
import type { NoteSummary } from "../bridge/types";
import { NoteIcon, TrashIcon } from "../shared/icons";
import { formatRelativeTime } from "./relativeTime";

interface LibraryNoteRowProps {
  note: NoteSummary;
  depth: number;
  isActive: boolean;
  nowMs: number;
  onSelectNote: (noteId: string) => void;
  onDeleteNote: (note: NoteSummary) => void;
}

export function otherVersionsLabel(count: number): string {
  return count === 1 ? "1 other version" : `${count} other versions`;
}

export function LibraryNoteRow({
  note,
  depth,
  isActive,
  nowMs,
  onSelectNote,
  onDeleteNote,
}: LibraryNoteRowProps) {
  const activeClass = isActive ? " is-active" : "";
  const deleteLabel = `Delete ${note.title}`;
  return (
    <div
      className={`lib-note-row${activeClass}`}
      style={{ "--depth": depth } as CSSProperties}
      data-note-id={note.id}
    >
      <button
        type="button"
        className={`lib-note-item${activeClass}`}
        aria-current={isActive ? "true" : undefined}
        onClick={() => onSelectNote(note.id)}
      >
        <NoteIcon className="lib-note-icon" />
        <span className="lib-note-info">
          <span className="lib-note-title">{note.title}</span>
          {note.otherVersions?.length ? (
            <span className="lib-note-versions" title="Versions another device left for this note, waiting for you to choose">
              {otherVersionsLabel(note.otherVersions.length)}
            </span>
          ) : null}
          <span className="lib-note-meta">{formatRelativeTime(note.updatedAtMs, nowMs)}</span>
        </span>
      </button>
      <button
        type="button"
        className="lib-note-delete"
        aria-label={deleteLabel}
        title={deleteLabel}
        onClick={() => onDeleteNote(note)}
      >
        <TrashIcon />
      </button>
    </div>
  );
}
