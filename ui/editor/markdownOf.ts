import type { Editor } from "@tiptap/core";

interface MarkdownStorage {
  markdown: { getMarkdown(): string };
}

// The whole document written as Markdown by the Markdown extension in one
// pass. The page writes through the incremental writer (markdownWriter.ts);
// this slower whole-document write is kept as the reference its tests compare
// it with, character for character.
export function markdownOf(editor: Editor): string {
  return (editor.storage as unknown as MarkdownStorage).markdown.getMarkdown();
}
