// The note in the editor, the editor's text and the loading flag as they
// are this moment: the autosave, the loader and the flows read them after
// every awaited answer, before React has rendered.
//
// The editor's text changes on every keystroke. It lives here and does not
// re-render the page: a React commit while the editor has the focus
// measures the caret by walking the whole editable document, which on a long
// note costs more than the keystroke itself. The page re-renders only when
// the session itself replaces the text (a load).
//
// An edit is recorded as the editor reports it, a text written on first
// read: nothing writes the note's Markdown until the autosave, a flow or a
// render asks for `editorContent`.
import type { NoteDocument } from "../../bridge/types";

export interface LiveNoteState {
  activeNote: NoteDocument | null;
  isLoading: boolean;
  // The editor's text; reading it writes a reported edit's Markdown once.
  editorContent: string;
  // The editor's newest edit when it has not been written yet, else null.
  editorSnapshot(): (() => string) | null;
  // The editor reports an edit, written only when it is first read.
  recordEdit(text: string | (() => string)): void;
}

export function liveNoteState(): LiveNoteState {
  let text: string | (() => string) = "";
  return {
    activeNote: null,
    isLoading: false,
    get editorContent(): string {
      if (typeof text !== "string") text = text();
      return text;
    },
    set editorContent(value: string) {
      text = value;
    },
    editorSnapshot() {
      return typeof text === "string" ? null : text;
    },
    recordEdit(value) {
      text = value;
    },
  };
}
