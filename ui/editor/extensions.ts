// The editor's schema and behaviour, in the order the extensions register.
import type { AnyExtension } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import Link from "@tiptap/extension-link";
import TaskList from "@tiptap/extension-task-list";
import TaskItem from "@tiptap/extension-task-item";
import Placeholder from "@tiptap/extension-placeholder";
import { Markdown } from "tiptap-markdown";
import { MarkdownImage } from "./imageNode";
import { markdownLinkInputRule } from "./linkInputRule";

export const PLACEHOLDER_TEXT = "Start writing…";

// Underline has no Markdown form: its text is written plainly. Saying so here
// keeps the Markdown writer from warning about it on every save.
const PlainUnderline = {
  markdown: { serialize: { open: "", close: "" }, parse: {} },
};

const MarkdownStarterKit = StarterKit.extend({
  addExtensions() {
    return this.parent!().map((extension: AnyExtension) =>
      extension.name === "underline"
        ? extension.extend({ addStorage: () => PlainUnderline })
        : extension,
    );
  },
});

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

const MarkdownLink = Link.extend({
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
    TaskList,
    TaskItem.configure({ nested: true }),
    Placeholder.configure({ placeholder: PLACEHOLDER_TEXT }),
    MarkdownWithTightTaskLists.configure({
      html: false,
      transformPastedText: true,
      transformCopiedText: true,
    }),
  ];
}
