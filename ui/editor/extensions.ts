// The editor's schema and behaviour, in the order the extensions register.
import type { AnyExtension } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import Link from "@tiptap/extension-link";
import TaskList from "@tiptap/extension-task-list";
import Placeholder from "@tiptap/extension-placeholder";
import { Markdown } from "tiptap-markdown";
import { DeferredBlocks } from "./deferredBlocks";
import { MarkdownImage } from "./imageNode";
import { markdownLinkInputRule } from "./linkInputRule";
import { InlineHtml, MarkdownSource, SoftBreak } from "./markdownNodes";
import { MarkdownTaskItem } from "./taskItem";
import { ArrivalAfterCaret } from "./arrivalAfterCaret";

export const PLACEHOLDER_TEXT = "Start writing…";

// Underline has no Markdown form: its text is written plainly. Saying so here
// keeps the Markdown writer from warning about it on every save.
const PlainUnderline = {
  markdown: { serialize: { open: "", close: "" }, parse: {} },
};

// Inline code may sit inside a link or emphasis, as Markdown allows:
// "[`INSTALL.md`](./INSTALL.md)" is a link whose text is code.
const MarkdownStarterKit = StarterKit.extend({
  addExtensions() {
    return this.parent!().map((extension: AnyExtension) => {
      if (extension.name === "underline") return extension.extend({ addStorage: () => PlainUnderline });
      if (extension.name === "code") return extension.extend({ excludes: "" });
      return extension;
    });
  },
});

// How the clipboard's Markdown writes the parts of a note kept as written.
const WrittenAsRead = {
  softBreak: { serialize: (state: { write(text: string): void }) => state.write("\n"), parse: {} },
  markdownSource: {
    serialize(state: { text(text: string, escape: boolean): void; closeBlock(node: unknown): void }, node: { textContent: string }) {
      state.text(node.textContent, false);
      state.closeBlock(node);
    },
    parse: {},
  },
  inlineHtml: { serialize: { open: "", close: "", escape: false }, parse: {} },
};

const MarkdownSoftBreak = SoftBreak.extend({ addStorage: () => ({ markdown: WrittenAsRead.softBreak }) });
const MarkdownSourceBlock = MarkdownSource.extend({ addStorage: () => ({ markdown: WrittenAsRead.markdownSource }) });
const MarkdownInlineHtml = InlineHtml.extend({ addStorage: () => ({ markdown: WrittenAsRead.inlineHtml }) });

// Task lists keep their tight or loose form like the other lists do, so a
// checklist is not spread out with blank lines on its first edit.
const MarkdownWithTightTaskLists = Markdown.extend({
  addExtensions() {
    return this.parent!().map((extension: AnyExtension) =>
      extension.name === "markdownTightLists"
        ? extension.configure({ listTypes: ["bulletList", "orderedList", "taskList"] })
        : extension,
    );
  },
});

// Text typed right after a link is text after the link. The link extension
// makes links inclusive while it autolinks, which would grow the link over
// each letter typed at its end (and make an autolink "<address>" a link
// whose text is no longer its address).
const MarkdownLink = Link.extend({
  inclusive() {
    return false;
  },
  addInputRules() {
    return [markdownLinkInputRule(this.type)];
  },
});

export function editorExtensions(resolveImagePath: (path: string) => string): AnyExtension[] {
  return [
    MarkdownStarterKit.configure({
      link: false,
      heading: { levels: [1, 2, 3, 4, 5, 6] },
    }),
    MarkdownLink.configure({
      autolink: true,
      linkOnPaste: true,
      openOnClick: true,
      HTMLAttributes: {
        class: "tiptap-link",
        target: "_blank",
        rel: "noopener noreferrer nofollow",
      },
    }),
    MarkdownImage.configure({ resolveSrc: resolveImagePath }),
    MarkdownSoftBreak,
    MarkdownSourceBlock,
    MarkdownInlineHtml,
    TaskList,
    MarkdownTaskItem.configure({ nested: true }),
    Placeholder.configure({ placeholder: PLACEHOLDER_TEXT }),
    DeferredBlocks,
    ArrivalAfterCaret,
    MarkdownWithTightTaskLists.configure({
      html: false,
      transformPastedText: true,
      transformCopiedText: true,
    }),
  ];
}
