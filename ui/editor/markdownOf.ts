import type { Editor } from "@tiptap/core";

interface MarkdownStorage {
  markdown: { getMarkdown(): string };
}

// The whole document as the Markdown extension writes it: the form the
// clipboard carries when text is copied out of the editor. Notes themselves
// are written back into their own text (markdown/markdownDocument.ts).
export function markdownOf(editor: Editor): string {
  return (editor.storage as unknown as MarkdownStorage).markdown.getMarkdown();
}
