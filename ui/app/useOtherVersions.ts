// Other versions of the note on screen that a sync tool left beside it:
// the page says they are waiting, shows one beside the note on request, and
// carries out the user's choice. The note's edits are written first, so the
// choice is made over the text on disk; the note is read again afterwards.
import { useEffect, useState } from "react";
import { listNoteConflicts, openNoteConflict, resolveNoteConflict } from "../bridge/commands";
import { messageOf } from "../bridge/messages";
import type { ConflictChoice, NoteConflict, NoteDocument } from "../bridge/types";
import type { NoteSession } from "./noteSession/noteSession";

export interface ComparedVersion {
  conflict: NoteConflict;
  noteText: string;
  otherText: string;
}

export interface OtherVersionsState {
  waiting: number;
  compared: ComparedVersion | null;
  busy: boolean;
  compare(): void;
  choose(choice: ConflictChoice, text?: string): void;
  close(): void;
}

export function useOtherVersions(
  session: NoteSession,
  note: NoteDocument | null,
  notebookPath: string | null,
  refreshLists: (notebookPath: string) => unknown,
): OtherVersionsState {
  const [compared, setCompared] = useState<ComparedVersion | null>(null);
  const [busy, setBusy] = useState(false);
  const waiting = note?.otherVersions?.length ?? 0;
  const filePath = note?.filePath ?? null;
  useEffect(() => setCompared(null), [filePath, notebookPath]);

  const compare = async () => {
    const first = note?.otherVersions?.[0];
    if (!notebookPath || !note || !first) return;
    setBusy(true);
    try {
      await session.writeOut();
      const conflicts = await listNoteConflicts(notebookPath);
      const conflict = conflicts.find((entry) => entry.notePath === note.filePath && entry.conflictPath === first);
      if (!conflict) {
        // Gone meanwhile (resolved elsewhere): the note is read again.
        session.refreshFromDisk();
        return;
      }
      const otherText = await openNoteConflict(notebookPath, conflict);
      setCompared({ conflict, noteText: session.note?.content ?? "", otherText });
    } catch (failure) {
      session.showError(messageOf(failure));
    } finally {
      setBusy(false);
    }
  };

  const choose = async (choice: ConflictChoice, text?: string) => {
    if (!notebookPath || !compared) return;
    setBusy(true);
    try {
      await session.writeOut();
      await resolveNoteConflict(notebookPath, compared.conflict, choice, session.note?.version, text);
      setCompared(null);
      session.showError(null);
      session.refreshFromDisk();
      void Promise.resolve(refreshLists(notebookPath)).catch(() => undefined);
    } catch (failure) {
      session.showError(messageOf(failure));
    } finally {
      setBusy(false);
    }
  };

  return {
    waiting,
    compared,
    busy,
    compare: () => void compare(),
    choose: (choice, text) => void choose(choice, text),
    close: () => setCompared(null),
  };
}
