import type { Editor } from "@tiptap/core";
import { Fragment, type Node as ProseMirrorNode, Slice } from "@tiptap/pm/model";
import { EditorState, Selection, TextSelection, type Transaction } from "@tiptap/pm/state";
import { arrivalKey, caretBefore } from "../arrivalAfterCaret";
import { deferBlocksAboveEnd } from "../deferredBlocks";
import { readMarkdown } from "./markdownDocument";

export type MarkdownWriter = (doc: ProseMirrorNode) => string;

// Reads a note's text into the editor as a new document with a fresh undo
// history, and returns the writer for that text: edits are written back
// into it, leaving everything the user did not touch as it was.
// With `caretAtEnd`, the caret starts after the last character; with
// `screen` too, the blocks above the last few screens of a long note are
// laid out later (see deferredBlocks.ts).
export function takeInMarkdown(
  editor: Editor,
  text: string,
  resolveImagePath: (path: string) => string,
  { caretAtEnd = false, screen }: { caretAtEnd?: boolean; screen?: { viewport: number; width: number } } = {},
): MarkdownWriter {
  const markdown = readMarkdown(editor.schema, text, resolveImagePath);
  const { doc } = markdown;
  const selection = caretAtEnd ? Selection.atEnd(doc) : undefined;
  let state = EditorState.create({ doc, selection, plugins: editor.state.plugins });
  if (caretAtEnd && screen) state = deferBlocksAboveEnd(state, screen);
  editor.view.updateState(state);
  return (doc) => markdown.write(doc);
}

// A whole document in kelpa's own forms, as if it had no source.
export function markdownAfresh(doc: ProseMirrorNode): string {
  return readMarkdown(doc.type.schema, "").write(doc);
}

// Text pasted into a note, read as Markdown.
export function pastedMarkdown(editor: Editor, text: string, resolveImagePath: (path: string) => string): Slice {
  let doc = readMarkdown(editor.schema, text, resolveImagePath).doc;
  // Markdown drops the spaces at a paragraph's edges; a phrase pasted into
  // a line keeps them.
  const lead = /^[ \t]+/.exec(text)?.[0] ?? "";
  const trail = /[ \t]+$/.exec(text)?.[0] ?? "";
  if (doc.childCount === 1 && doc.firstChild!.type.name === "paragraph" && (lead || trail)) {
    const paragraph = doc.firstChild!;
    const pieces: ProseMirrorNode[] = [];
    if (lead) pieces.push(editor.schema.text(lead));
    paragraph.content.forEach((node) => pieces.push(node));
    if (trail) pieces.push(editor.schema.text(trail));
    doc = doc.copy(Fragment.from(paragraph.copy(Fragment.fromArray(pieces))));
  }
  // Paragraphs at its edges join the text around the caret; other blocks
  // (a table, a list) come in whole.
  const open = (node: ProseMirrorNode | null) => (node?.type.name === "paragraph" ? 1 : 0);
  return new Slice(doc.content, open(doc.firstChild), open(doc.lastChild));
}

// Adds Markdown blocks after the document's last block, as one undoable
// edit that leaves the caret where it is: text that arrives from outside
// (`kelpa --append`) while the user types. An empty document takes them in
// place of its one empty paragraph.
export function appendMarkdown(editor: Editor, text: string, resolveImagePath: (path: string) => string): void {
  const blocks = readMarkdown(editor.schema, text, resolveImagePath).doc.content;
  if (blocks.size === 0) return;
  const { doc } = editor.state;
  const isEmpty = doc.childCount === 1 && doc.firstChild!.isTextblock && doc.firstChild!.content.size === 0;
  const transaction = isEmpty
    ? editor.state.tr.replaceWith(0, doc.content.size, blocks)
    : editor.state.tr.insert(doc.content.size, blocks);
  editor.view.dispatch(transaction);
}

// Reads a note's text into the editor in place of its document where the
// text differs from what is shown (another program's edit merged in), so
// the caret stays where the user was and the undo history stays theirs:
// the change goes in as one step that undo skips. When that step would not
// give exactly the text's document, the editor takes the text in afresh,
// with the caret placed where it was relative to the change.
//
// `shown` is the Markdown the editor's document stands for now. The change
// is then found between that text and the new one, and made where it lies
// in the document: what the document holds beyond its Markdown (an empty
// line the user just opened, with the caret in it) stays as it is.
export function takeInMarkdownKeepingView(
  editor: Editor,
  text: string,
  resolveImagePath: (path: string) => string,
  shown?: string,
): MarkdownWriter {
  const markdown = readMarkdown(editor.schema, text, resolveImagePath);
  const writer: MarkdownWriter = (doc) => markdown.write(doc);
  const { state } = editor;
  const relative = shown === undefined ? null : changeOnDocument(readMarkdown(editor.schema, shown, resolveImagePath).doc, markdown.doc, state.doc);
  if (relative) {
    const step = state.tr.replace(relative.from, relative.to, markdown.doc.slice(relative.start, relative.end));
    step.setMeta("addToHistory", false);
    // What Markdown cannot hold (a line break the user's new line starts
    // with, before they type on it) may write the text with a blank line
    // more or less: it still reads as the same note.
    const written = markdown.write(step.doc);
    if (written === text || readMarkdown(editor.schema, written, resolveImagePath).doc.eq(markdown.doc)) {
      takeInChange(editor, state, step, relative.from, relative.to);
      return writer;
    }
  }
  const start = state.doc.content.findDiffStart(markdown.doc.content);
  if (start === null) {
    // The same document: the view stays whole, the text now stands for it.
    return markdown.write(state.doc) === text ? writer : takeInMarkdown(editor, text, resolveImagePath);
  }
  const { a: endOld, b: endNew } = diffEnd(state.doc, markdown.doc, start);
  const step = state.tr.replace(start, endOld, markdown.doc.slice(start, endNew)).setMeta("addToHistory", false);
  const caret = state.selection.head;
  if (step.doc.eq(markdown.doc) && markdown.write(step.doc) === text) {
    takeInChange(editor, state, step, start, endOld);
    return writer;
  }
  const moved = caret <= start ? caret : caret >= endOld ? caret + endNew - endOld : endNew;
  const doc = markdown.doc;
  const selection = TextSelection.near(doc.resolve(Math.max(0, Math.min(moved, doc.content.size))));
  editor.view.updateState(EditorState.create({ doc, selection, plugins: editor.state.plugins }));
  return writer;
}

// Where two documents stop being alike from their ends, once they differ
// from `start` on. Repeated text can make the common end reach back past
// the common start.
function diffEnd(a: ProseMirrorNode, b: ProseMirrorNode, start: number): { a: number; b: number } {
  let { a: endA, b: endB } = a.content.findDiffEnd(b.content)!;
  const overlap = start - Math.min(endA, endB);
  if (overlap > 0) {
    endA += overlap;
    endB += overlap;
  }
  return { a: endA, b: endB };
}

// The change from `shownDoc` (the document the shown Markdown reads as) to
// `target`, placed in `doc` (the editor's document, which the shown
// Markdown was written from): `start`..`end` of the target replace
// `from`..`to` of the document. The document may differ from the shown
// Markdown's own reading where Markdown holds nothing (an empty paragraph);
// a change that lands right where such a difference starts goes before it
// (the other program's text first, the user's line and caret after it).
// Null when the change runs into that difference, which is then left to
// the plain reading.
function changeOnDocument(
  shownDoc: ProseMirrorNode,
  target: ProseMirrorNode,
  doc: ProseMirrorNode,
): { start: number; end: number; from: number; to: number } | null {
  const start = shownDoc.content.findDiffStart(target.content);
  if (start === null) return null;
  const { a: endShown, b: end } = diffEnd(shownDoc, target, start);
  const apart = shownDoc.content.findDiffStart(doc.content);
  if (apart === null) return { start, end, from: start, to: endShown };
  const { a: apartEndShown, b: apartEnd } = diffEnd(shownDoc, doc, apart);
  // (Inside a line, the difference is the user's own typing at its end, a
  // space Markdown drops: the plain reading below keeps it before the caret.)
  if (endShown < apart || (endShown === apart && !doc.resolve(apart).parent.isTextblock)) {
    return { start, end, from: start, to: endShown };
  }
  const shift = apartEnd - apartEndShown;
  if (start >= apartEndShown) return { start, end, from: start + shift, to: endShown + shift };
  return null;
}

// Dispatches `step`, which put another program's text in place of
// `from`..`to` of the document in `state`, keeping the caret before text
// that lands at it; that text is then known as text that arrived after the
// caret.
function takeInChange(editor: Editor, state: EditorState, step: Transaction, from: number, to: number): void {
  const replaced = step.steps.length;
  // The arrived text, once the replace step is made.
  const arrivedEnd = step.mapping.map(to, 1);
  keepCaretBeforeArrival(state, step, from, to);
  const after = step.mapping.slice(replaced);
  const arrival = { start: after.map(from, 1), end: after.map(arrivedEnd, -1) };
  const { empty, head } = step.selection;
  if (empty && arrival.start < arrival.end && caretBefore(step.doc, head, arrival.start)) step.setMeta(arrivalKey, arrival);
  editor.view.dispatch(step);
}

// Text that lands right at the caret goes after it: the next keys carry on
// the user's own line, not the other program's. Spaces the user had just
// typed there stay before the caret, though Markdown drops a space before
// a line break (the text read back may have lost it).
function keepCaretBeforeArrival(state: EditorState, step: Transaction, start: number, endOld: number): void {
  const { empty, head } = state.selection;
  if (!empty || head < start || head > endOld) return;
  const typed = state.doc.textBetween(start, head);
  if (!/^[^\S\n]*$/.test(typed)) return;
  if (typed) step.insertText(typed, start);
  step.setSelection(TextSelection.create(step.doc, start + typed.length));
}
