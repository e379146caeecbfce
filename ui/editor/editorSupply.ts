// Editors made ahead of need. Making one (its extensions, schema, plugins and
// view) costs about as much as drawing a short note, so each note that opens
// takes an editor made before, and opening only draws it. The next one is
// made as soon as the note that took the last is on screen: going through
// the days one after another, the page is never idle long enough.
// Every note still gets an editor of its own: nothing of one note's editor
// (its history, its pending pastes) can reach the next.
import { Editor, type EditorEvents } from "@tiptap/core";
import type { EditorProps } from "@tiptap/pm/view";
import type { Slice } from "@tiptap/pm/model";
import { editorExtensions } from "./extensions";

// What an editor does on behalf of the note it is given to.
export interface EditorCallbacks {
  resolveImagePath(path: string): string;
  clipboardTextParser(text: string, plain: boolean): Slice;
  handlePaste: NonNullable<EditorProps["handlePaste"]>;
  onUpdate(props: EditorEvents["update"]): void;
}

interface MadeEditor {
  editor: Editor;
  give(callbacks: EditorCallbacks): void;
}

// Editors made and not yet destroyed: the note's on screen and the spare.
// More means a note's editor outlived it, and with it the note's document.
let liveEditors = 0;

export function liveEditorCount(): number {
  return liveEditors;
}

function makeEditor(): MadeEditor {
  let callbacks: EditorCallbacks | null = null;
  const editor = new Editor({
    // Made without a view, then given exactly one below. (Left to itself
    // the editor makes a view at once and another on mount; the first lived
    // on, listening to every selection change on the page.)
    element: null,
    injectCSS: false,
    extensions: editorExtensions((path) => (callbacks ? callbacks.resolveImagePath(path) : path)),
    editorProps: {
      attributes: { class: "tiptap-content", spellcheck: "true" },
      clipboardTextParser: (text, _context, plain) =>
        callbacks ? callbacks.clipboardTextParser(text, plain) : (null as unknown as Slice),
      handlePaste: (view, event, slice) => callbacks?.handlePaste(view, event, slice) ?? false,
    },
    onUpdate: (props) => callbacks?.onUpdate(props),
  });
  editor.mount(document.createElement("div"));
  liveEditors++;
  editor.on("destroy", () => {
    liveEditors--;
    // The note's callbacks hold its editor, its texts and the page's
    // state around it; a destroyed editor still reachable from a pending
    // task or a listener must not keep them.
    callbacks = null;
  });
  return { editor, give: (given) => (callbacks = given) };
}

let spare: MadeEditor | null = null;

function makeSpareSoon(): void {
  const make = () => {
    // A page being torn down (a test's page, say) needs no spare.
    if (typeof window === "undefined" || typeof document === "undefined") return;
    if (!spare) spare = makeEditor();
  };
  // A little after the frame that shows the note taken, so that what the
  // page has left to do for that frame goes first; a page that draws no
  // frames (a hidden window, a test's page) makes it on a timer.
  const timer = window.setTimeout(make, 200);
  if (typeof window.requestAnimationFrame === "function") {
    window.requestAnimationFrame(() => {
      window.clearTimeout(timer);
      window.setTimeout(make, 16);
    });
  }
}

// An editor for one note, empty, its view placed at the end of `place`.
export function takeEditor(place: HTMLElement, callbacks: EditorCallbacks, editable: boolean): Editor {
  const made = spare ?? makeEditor();
  spare = null;
  made.give(callbacks);
  if (!editable) made.editor.setEditable(false, false);
  place.appendChild(made.editor.view.dom);
  makeSpareSoon();
  return made.editor;
}

// The first note need not wait either.
if (typeof window !== "undefined" && typeof document !== "undefined") makeSpareSoon();
