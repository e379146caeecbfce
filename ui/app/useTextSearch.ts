// The full-text part of the library search, over the notes and the days
// together: asked a short pause after the last keystroke, so typing never
// waits for it; only the answer to the newest text counts, and one that
// arrives for an older text is dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { searchNotes } from "../bridge/commands";
import type { LibrarySearchHit } from "../bridge/types";

export const TEXT_SEARCH_PAUSE_MS = 250;

export interface TextSearch {
  // The hits for the current text; null while none has arrived for it, or
  // when there is nothing to search.
  hits: LibrarySearchHit[] | null;
  setText: (text: string) => void;
  // Opens the note (or the day) of a hit; its editor then shows the first
  // match.
  selectHit: (hit: LibrarySearchHit) => void;
  // The text to show and mark once the note at `filePath` is open, if any.
  revealFor: (filePath: string) => string | null;
  revealed: () => void;
}

// The words of the first match as the note spells them ("Straße" for
// "strasse"), which the editor looks for in its text.
export function firstMatchText(hit: LibrarySearchHit): string | null {
  const snippet = hit.snippets[0];
  const range = snippet?.matches[0];
  if (!snippet || !range) return null;
  const text = snippet.text.slice(range.start, range.end);
  return text === "" ? null : text;
}

export function useTextSearch(
  notebookPath: string | null | undefined,
  selectNote: (noteId: string) => void,
  selectDay: (dateKey: string) => void,
): TextSearch {
  const [reveal, setReveal] = useState<{ filePath: string; text: string } | null>(null);
  const [text, setText] = useState("");
  const [answer, setAnswer] = useState<{ key: string; hits: LibrarySearchHit[] } | null>(null);
  const newest = useRef(0);
  const query = text.trim();
  const key = `${notebookPath ?? ""}\u0000${query}`;

  useEffect(() => {
    const request = ++newest.current;
    if (!notebookPath || query === "") return;
    const timer = window.setTimeout(() => {
      searchNotes(notebookPath, query).then(
        (hits) => {
          if (request === newest.current) setAnswer({ key, hits: Array.isArray(hits) ? hits : [] });
        },
        () => {
          // A failed search leaves the title matches on their own; the
          // listing reports problems with the folder itself.
          if (request === newest.current) setAnswer({ key, hits: [] });
        },
      );
    }, TEXT_SEARCH_PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [notebookPath, query, key]);

  const selectHit = useCallback(
    (hit: LibrarySearchHit) => {
      const text = firstMatchText(hit);
      setReveal(text ? { filePath: hit.note.filePath, text } : null);
      if (hit.kind === "daily") selectDay(hit.note.id);
      else selectNote(hit.note.id);
    },
    [selectNote, selectDay],
  );
  const revealFor = (filePath: string) => (reveal && reveal.filePath === filePath ? reveal.text : null);
  const revealed = useCallback(() => setReveal(null), []);

  return {
    hits: answer && answer.key === key && query !== "" ? answer.hits : null,
    setText,
    selectHit,
    revealFor,
    revealed,
  };
}
