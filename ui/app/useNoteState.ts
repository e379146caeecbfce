// The note in the editor, the editor's text and the loading flag, each kept
// in a ref as well as (where the screen shows it) in state, so the autosave
// and the loader always read the newest values.
//
// The editor's text changes on every keystroke. It lives in a ref and does
// not re-render the page: a React commit while the editor has the focus
// measures the caret by walking the whole editable document, which on a long
// note costs more than the keystroke itself. The page re-renders only when
// the App itself replaces the text (a load), through `editorRevision`.
//
// An edit is recorded as the editor reports it, a text written on first
// read: nothing writes the note's Markdown until the autosave, a flow or a
// render asks for `editorContent`.
import { useCallback, useRef, useState } from "react";
import type { NoteDocument } from "../bridge/types";

export interface LiveNoteState {
  activeNote: NoteDocument | null;
  isLoading: boolean;
  // The editor's text; reading it writes a reported edit's Markdown once.
  editorContent: string;
  // The editor's newest edit when it has not been written yet, else null.
  editorSnapshot(): (() => string) | null;
}

function liveNoteState(): LiveNoteState {
  let text: string | (() => string) = "";
  return {
    activeNote: null,
    isLoading: false,
    get editorContent(): string {
      if (typeof text !== "string") text = text();
      return text;
    },
    set editorContent(value: string | (() => string)) {
      text = value;
    },
    editorSnapshot() {
      return typeof text === "string" ? null : text;
    },
  };
}

export function useNoteState() {
  const live = useRef<LiveNoteState>(null as unknown as LiveNoteState);
  if (live.current === null) live.current = liveNoteState();
  const [activeNote, setActiveNoteState] = useState<NoteDocument | null>(null);
  const [isLoading, setIsLoadingState] = useState(false);
  const [editorRevision, setEditorRevision] = useState(0);

  const setActiveNote = useCallback((note: NoteDocument | null) => {
    live.current.activeNote = note;
    setActiveNoteState(note);
  }, []);

  const setIsLoading = useCallback((value: boolean) => {
    live.current.isLoading = value;
    setIsLoadingState(value);
  }, []);

  // The App puts a text into the editor (a load or a cleared note).
  const replaceEditorContent = useCallback((text: string) => {
    live.current.editorContent = text;
    setEditorRevision((revision) => revision + 1);
  }, []);

  // The editor reports the user's edit; nothing re-renders and nothing is
  // written until the text is read.
  const recordEditorContent = useCallback((text: string | (() => string)) => {
    (live.current as { editorContent: string | (() => string) }).editorContent = text;
  }, []);

  return {
    live,
    activeNote,
    isLoading,
    editorRevision,
    setActiveNote,
    setIsLoading,
    replaceEditorContent,
    recordEditorContent,
  };
}
