import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { EditorState } from "@tiptap/pm/state";
import { readMarkdown } from "./markdownDocument";

export type MarkdownWriter = (doc: ProseMirrorNode) => string;

// Reads a note's text into the editor as a new document with a fresh undo
// history, and returns the writer for that text: edits are written back
// into it, leaving everything the user did not touch as it was.
export function takeInMarkdown(editor: Editor, text: string, resolveImagePath: (path: string) => string): MarkdownWriter {
  const markdown = readMarkdown(editor.schema, text, resolveImagePath);
  editor.view.updateState(EditorState.create({ doc: markdown.doc, plugins: editor.state.plugins }));
  return (doc) => markdown.write(doc);
}

// A whole document in kelpa's own forms, as if it had no source.
export function markdownAfresh(doc: ProseMirrorNode): string {
  return readMarkdown(doc.type.schema, "").write(doc);
}
