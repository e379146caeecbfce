import type { Editor } from "@tiptap/core";

interface MarkdownStorage {
  markdown: { getMarkdown(): string };
}

// The whole document written as Markdown.
export function markdownOf(editor: Editor): string {
  return (editor.storage as unknown as MarkdownStorage).markdown.getMarkdown();
}
