// The parts of a note the editor shows but does not format: a line break
// inside a paragraph, blocks kept as their Markdown source (tables, front
// matter, raw HTML, reference definitions) and inline HTML. Each is written
// back exactly as it was read.
import { Mark, Node } from "@tiptap/core";

// A line break in the source of a paragraph. Markdown reads it as a space,
// and so it shows; the file keeps the break.
export const SoftBreak = Node.create({
  name: "softBreak",
  group: "inline",
  inline: true,
  selectable: false,
  renderText: () => " ",
  parseHTML() {
    return [{ tag: "span.md-soft-break" }];
  },
  renderHTML() {
    return ["span", { class: "md-soft-break" }, " "];
  },
});

// A block kept as its source text: shown as it is written, never run, and
// editable as text.
export const MarkdownSource = Node.create({
  name: "markdownSource",
  group: "block",
  content: "text*",
  marks: "",
  code: true,
  defining: true,
  addAttributes() {
    return {
      kind: {
        default: "html",
        parseHTML: (element: HTMLElement) => element.getAttribute("data-kind") ?? "html",
        renderHTML: (attributes: Record<string, unknown>) => ({ "data-kind": attributes.kind }),
      },
    };
  },
  parseHTML() {
    return [{ tag: "pre.md-source", preserveWhitespace: "full" }];
  },
  renderHTML({ HTMLAttributes }) {
    return ["pre", { ...HTMLAttributes, class: "md-source", spellcheck: "false" }, ["code", 0]];
  },
});

// Inline HTML, shown as its source.
export const InlineHtml = Mark.create({
  name: "inlineHtml",
  code: true,
  inclusive: false,
  parseHTML() {
    return [{ tag: "code.md-inline-html" }];
  },
  renderHTML() {
    return ["code", { class: "md-inline-html" }, 0];
  },
});
