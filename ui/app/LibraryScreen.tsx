// Stand-in for the library sidebar until it lands: lists the notes so the
// library flows can be used. It takes the sidebar's props.
import type { FolderSummary, NoteSummary } from "./types";

export interface LibraryScreenProps {
  libraryFolders: FolderSummary[];
  libraryNotes: NoteSummary[];
  selectedNoteId: string | null;
  errorMessage: string | null;
  onSelectNote: (noteId: string) => void;
  onCreateNoteInFolder: (directory: string) => void;
}

export function LibraryScreen({ libraryNotes, selectedNoteId, errorMessage, onSelectNote }: LibraryScreenProps) {
  return (
    <section className="panel-body">
      {errorMessage && <div className="inline-message error">{errorMessage}</div>}
      <ul>
        {libraryNotes.map((entry) => (
          <li key={entry.id}>
            <button type="button" aria-current={entry.id === selectedNoteId} onClick={() => onSelectNote(entry.id)}>
              {entry.title}
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
