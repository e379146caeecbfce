// The note editor: Markdown in, formatted text on screen, Markdown out.
import { type CSSProperties, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { Editor } from "@tiptap/core";
import { showAllDeferredBlocks, showDeferredBlocksAfterOpening } from "./deferredBlocks";
import { takeEditor } from "./editorSupply";
import { resolveImageSrc } from "./imagePaths";
import {
  firstImageFile,
  type PasteImageTarget,
  pastedBlobSources,
  storePastedImage,
  storePastedSlice,
} from "./pasteImage";
import {
  appendMarkdown,
  type MarkdownWriter,
  pastedMarkdown,
  takeInMarkdown,
  takeInMarkdownKeepingView,
} from "./markdown/takeInMarkdown";
import type { Slice } from "@tiptap/pm/model";
import { Selection } from "@tiptap/pm/state";

// The Markdown of the document after an edit, written when first read and
// then kept. The editor reports every edit with one of these instead of the
// text: writing a long note's Markdown on each keystroke costs more than the
// keystroke itself, and the text is only needed at the save pause.
export type EditorText = () => string;

function textOnFirstRead(write: () => string): EditorText {
  let text: string | undefined;
  return () => (text ??= write());
}

const textOf = (known: string | EditorText) => (typeof known === "string" ? known : known());

export interface MarkdownEditorProps {
  value: string;
  documentKey: string;
  noteFilePath: string;
  isLoading: boolean;
  focusToken?: number;
  // Each edit, with the `textRevision` of the last `value` the editor took in.
  onChange: (markdown: EditorText, takenRevision: number) => void;
  onError: (message: string | null) => void;
  style?: CSSProperties;
  className?: string;
  // Text to select and scroll into view once the note is in (the first
  // match of a search); onRevealed says it was shown.
  revealText?: string | null;
  onRevealed?: () => void;
  // Markdown to add after the last block (a `kelpa --append`), once:
  // claimAppend says whether it is still wanted, onAppended that it is in.
  appendRequest?: { id: string; text: string } | null;
  claimAppend?: (id: string) => boolean;
  onAppended?: (id: string) => void;
  // A new `value` is the text on show with another program's edit merged
  // in: it goes in keeping the caret, the scroll and the undo history.
  keepsView?: boolean;
  // Counts the values handed in; an edit names the one it was made on, so
  // keys typed before a new value was drawn are known to lack it.
  textRevision?: number;
}

export function MarkdownEditor({
  value,
  documentKey,
  noteFilePath,
  isLoading,
  focusToken = 0,
  onChange,
  onError,
  style,
  className,
  revealText = null,
  onRevealed,
  appendRequest = null,
  claimAppend,
  onAppended,
  keepsView = false,
  textRevision = 0,
}: MarkdownEditorProps) {
  const [editor, setEditor] = useState<Editor | null>(null);
  const currentEditor = useRef<Editor | null>(null);
  const writeMarkdown = useRef<MarkdownWriter | null>(null);
  // The latest inputs, read by the editor's callbacks, which live as long as
  // the instance and must not capture stale props.
  const latest = useRef({ value, isLoading, onChange, onError, textRevision, focusToken });
  latest.current = { value, isLoading, onChange, onError, textRevision, focusToken };
  // The editor that took the caret as it opened, and for which focus
  // request: the focus effect has nothing left to do for it.
  const focusedAtOpening = useRef<{ instance: Editor; focusToken: number } | null>(null);
  // The revision of the last value taken in.
  const takenRevision = useRef(textRevision);
  // The Markdown the editor's document stands for: the last text it reported
  // or took in. A `value` equal to it is the editor's own and changes nothing.
  const knownMarkdown = useRef<string | EditorText>(value);
  const isTakingValue = useRef(false);
  // Whether the last render showed the note loading: the value that ends a
  // load is a note opening in this editor.
  const wasLoading = useRef(isLoading);
  // Stops showing the blocks a long note opened without (see deferredBlocks.ts).
  const stopShowingDeferred = useRef<() => void>(() => undefined);

  // The editor draws straight into this element, once. (Handing a built
  // editor to a React wrapper moved its DOM and then set the node views and a
  // plugin again, which drew a long note a second time.)
  const mount = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const resolveImagePath = (path: string) => resolveImageSrc(noteFilePath, path);
    const opensReady = !latest.current.isLoading;
    // The editor goes on the page empty and then takes the note in, so the
    // note is drawn once. (Taken in first, it was drawn by the new view and
    // then again when the view added the extensions' plugins.)
    const instance: Editor = takeEditor(
      mount.current ?? document.createElement("div"),
      {
        resolveImagePath,
        // Pasted text is read as Markdown the way a note is, so a pasted
        // table or front matter comes in kept as written, not flattened.
        // (Pasting as plain text goes on to the plain reading.)
        clipboardTextParser: (text, plain) =>
          plain ? (null as unknown as Slice) : pastedMarkdown(instance, text, resolveImagePath),
        handlePaste: (_view, event, slice) => {
          const target: PasteImageTarget = {
            noteFilePath,
            editor: instance,
            isCurrent: () => currentEditor.current === instance,
            // A paste that ends after the user moved to another note must not
            // write, or clear, that note's error line.
            onError: (message) => {
              if (currentEditor.current === instance) latest.current.onError(message);
            },
          };
          const file = firstImageFile(event.clipboardData);
          if (file) {
            event.preventDefault();
            void storePastedImage(file, target);
            return true;
          }
          if (pastedBlobSources(slice).length === 0) return false;
          event.preventDefault();
          void storePastedSlice(slice, target);
          return true;
        },
        onUpdate: ({ editor: updated, transaction }) => {
          if (isTakingValue.current || !transaction.docChanged) return;
          const doc = updated.state.doc;
          const write = writeMarkdown.current!;
          const markdown = textOnFirstRead(() => write(doc));
          knownMarkdown.current = markdown;
          latest.current.onChange(markdown, takenRevision.current);
        },
      },
      opensReady,
    );
    writeMarkdown.current = takeInMarkdown(instance, latest.current.value, resolveImagePath, openingAt(opensReady));
    knownMarkdown.current = latest.current.value;
    takenRevision.current = latest.current.textRevision;
    currentEditor.current = instance;
    if (opensReady) showOpened(instance);
    setEditor(instance);
    return () => {
      stopShowingDeferred.current();
      if (currentEditor.current === instance) currentEditor.current = null;
      instance.destroy();
    };
  }, [documentKey, noteFilePath]);

  // How a note is taken in: one that opens ready starts with the caret at
  // its end, and a long one with only its last screens laid out.
  function openingAt(ready: boolean) {
    return ready ? { caretAtEnd: true, screen: { viewport: window.innerHeight, width: window.innerWidth } } : {};
  }

  // A note that opens ready takes the caret at its end in the frame that
  // first shows it (focusing on a later task cost a frame more, drawn
  // without the caret), and the blocks it opened without are shown after.
  function showOpened(instance: Editor) {
    stopShowingDeferred.current();
    const shell = mount.current;
    if (!shell?.isConnected) return;
    if (!instance.isEditable) instance.setEditable(true, false);
    focusAtEnd(instance);
    focusedAtOpening.current = { instance, focusToken: latest.current.focusToken };
    stopShowingDeferred.current = showDeferredBlocksAfterOpening(instance.view, shell);
  }

  // Value in: only a text that differs from the document replaces it, so the
  // editor's own reports never reset the caret or the undo history.
  useLayoutEffect(() => {
    const opening = wasLoading.current && !isLoading;
    wasLoading.current = isLoading;
    if (!editor || editor.isDestroyed) return;
    takenRevision.current = textRevision;
    if (value === textOf(knownMarkdown.current)) return;
    const shownText = writeMarkdown.current!(editor.state.doc);
    if (value === shownText) {
      knownMarkdown.current = value;
      return;
    }
    isTakingValue.current = true;
    try {
      const resolveImagePath = (path: string) => resolveImageSrc(noteFilePath, path);
      if (keepsView) {
        const shell = mount.current;
        const scrolled = shell?.scrollTop ?? 0;
        writeMarkdown.current = takeInMarkdownKeepingView(editor, value, resolveImagePath, shownText);
        if (shell) shell.scrollTop = scrolled;
      } else {
        // Taking in a new text is not an edit: undo must not bring back the
        // text it replaced.
        stopShowingDeferred.current();
        writeMarkdown.current = takeInMarkdown(editor, value, resolveImagePath, openingAt(opening));
      }
    } finally {
      isTakingValue.current = false;
    }
    knownMarkdown.current = value;
    // The note this editor waited for has come: it opens as a note made
    // ready opens.
    if (opening && !keepsView) showOpened(editor);
  }, [editor, value, noteFilePath, textRevision, isLoading]);

  useEffect(() => {
    if (!editor || editor.isDestroyed) return;
    if (editor.isEditable === !isLoading) return;
    editor.setEditable(!isLoading, false);
  }, [editor, isLoading]);

  useEffect(() => {
    // (A new note's first run may still see the editor it replaced.)
    if (!editor || isLoading || editor.isDestroyed) return;
    const opened = focusedAtOpening.current;
    if (opened?.instance === editor) {
      focusedAtOpening.current = null;
      if (opened.focusToken === focusToken && editor.view.hasFocus()) return;
    }
    const timer = window.setTimeout(() => {
      if (!editor.isDestroyed) focusAtEnd(editor);
    }, 0);
    return () => window.clearTimeout(timer);
  }, [editor, documentKey, focusToken, isLoading]);

  // After the focus above (its timer runs first), so the caret lands on the
  // match rather than at the end.
  useEffect(() => {
    if (!editor || isLoading || !revealText) return;
    const timer = window.setTimeout(() => {
      if (editor.isDestroyed) return;
      if (mount.current) showAllDeferredBlocks(editor.view, mount.current);
      const range = findText(editor, revealText);
      if (!range) return;
      editor.chain().focus().setTextSelection(range).scrollIntoView().run();
      onRevealed?.();
    }, 0);
    return () => window.clearTimeout(timer);
  }, [editor, documentKey, focusToken, isLoading, value, revealText, onRevealed]);

  // Text from outside joins the document as an edit of its own: reported
  // like typing, so the autosave writes it with everything else on show.
  useEffect(() => {
    if (!editor || editor.isDestroyed || isLoading || !appendRequest) return;
    if (claimAppend && !claimAppend(appendRequest.id)) return;
    appendMarkdown(editor, appendRequest.text, (path) => resolveImageSrc(noteFilePath, path));
    onAppended?.(appendRequest.id);
  }, [editor, isLoading, appendRequest, claimAppend, onAppended, noteFilePath]);

  const hostClass = ["tiptap-editor-host", isLoading ? "is-loading" : "", className ?? ""]
    .filter(Boolean)
    .join(" ");
  return (
    <div className={hostClass} style={style}>
      <div ref={mount} className="tiptap-scroll-shell" />
    </div>
  );
}

// Focuses the editor with the caret after the last character, in view, at
// once (the editor's focus command waits for the next frame). The caret is
// placed before the focus: focusing is a transaction too, and may add the
// empty paragraph kept after a closing list or code block, which is not
// where the note ends.
function focusAtEnd(editor: Editor): void {
  const { view } = editor;
  view.dispatch(view.state.tr.setSelection(Selection.atEnd(view.state.doc)));
  // The page's selection goes there first too: focused with no selection in
  // it, the web view puts the caret at the editor's first position, and
  // looks for it through every block not laid out yet.
  const end = view.domAtPos(view.state.selection.head);
  document.getSelection()?.collapse(end.node, end.offset);
  view.focus();
  view.dispatch(view.state.tr.scrollIntoView());
}

// The document positions of the first occurrence of `text` within one run
// of text, or null.
export function findText(editor: Editor, text: string): { from: number; to: number } | null {
  let found: { from: number; to: number } | null = null;
  editor.state.doc.descendants((node, pos) => {
    if (found) return false;
    if (!node.isText || !node.text) return true;
    const at = node.text.indexOf(text);
    if (at >= 0) found = { from: pos + at, to: pos + at + text.length };
    return false;
  });
  return found;
}
