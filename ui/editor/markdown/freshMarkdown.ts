// Markdown for blocks that have no source yet: what the user made in the
// editor. Written in kelpa's own forms ("-" bullets, "*" emphasis, "```"
// fences, "#" headings); text is escaped only when asked, so a caller can
// try the plain text first and keep it when it reads back the same.
import { defaultMarkdownSerializer, MarkdownSerializer, type MarkdownSerializerState } from "prosemirror-markdown";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { imageMarkdown } from "../imageNode";

// A fence longer than any run of the same character at a line start in
// the code, so the code can never close it.
export function fenceFor(code: string, preferred = "```"): string {
  const char = preferred[0] === "~" ? "~" : "`";
  let length = Math.max(3, preferred.length);
  const runs = code.match(char === "`" ? /^ {0,3}`{3,}/gm : /^ {0,3}~{3,}/gm) ?? [];
  for (const run of runs) length = Math.max(length, run.trim().length + 1);
  return char.repeat(length);
}

function escapeHtml(text: string): string {
  return text.replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// Reference links a block was written with: their label by what they point
// to, for a link written afresh to keep its reference.
export type References = Map<string, string>;

export function referenceKey(href: string, title: string | null): string {
  return JSON.stringify([href, title ?? null]);
}

function makeSerializer(escape: boolean, references?: References): MarkdownSerializer {
  const link = defaultMarkdownSerializer.marks.link;
  const inline = (state: MarkdownSerializerState, node: ProseMirrorNode) => {
    state.renderInline(node);
    state.closeBlock(node);
  };
  const bullets = (state: MarkdownSerializerState, node: ProseMirrorNode) => state.renderList(node, "  ", () => "- ");
  return new MarkdownSerializer(
    {
      doc: (state, node) => state.renderContent(node),
      paragraph: inline,
      heading(state, node) {
        state.write(state.repeat("#", node.attrs.level as number) + " ");
        state.renderInline(node, false);
        state.closeBlock(node);
      },
      blockquote(state, node) {
        state.wrapBlock("> ", null, node, () => state.renderContent(node));
      },
      codeBlock(state, node) {
        const fence = fenceFor(node.textContent);
        state.write(fence + ((node.attrs.language as string | null) ?? "") + "\n");
        state.text(node.textContent, false);
        state.ensureNewLine();
        state.write(fence);
        state.closeBlock(node);
      },
      markdownSource(state, node) {
        state.text(node.textContent, false);
        state.closeBlock(node);
      },
      horizontalRule(state, node) {
        state.write("---");
        state.closeBlock(node);
      },
      bulletList: bullets,
      taskList: bullets,
      orderedList(state, node, parent, index) {
        const start = (node.attrs.start as number | null) ?? 1;
        const widest = String(start + node.childCount - 1).length;
        let adjacent = 0;
        while (index - adjacent > 0 && parent.child(index - adjacent - 1).type === node.type) adjacent++;
        const delimiter = adjacent % 2 ? ") " : ". ";
        state.renderList(node, state.repeat(" ", widest + 2), (i) => {
          const number = String(start + i);
          return state.repeat(" ", widest - number.length) + number + delimiter;
        });
      },
      listItem: (state, node) => state.renderContent(node),
      taskItem(state, node) {
        state.write(node.attrs.checked ? "[x] " : "[ ] ");
        state.renderContent(node);
      },
      image(state, node) {
        state.write(imageMarkdown(node.attrs));
      },
      hardBreak(state, node, parent, index) {
        for (let i = index + 1; i < parent.childCount; i++) {
          if (parent.child(i).type !== node.type) {
            state.write("\\\n");
            return;
          }
        }
      },
      softBreak(state, _node, parent, index) {
        if (index + 1 < parent.childCount) state.write("\n");
      },
      text(state, node) {
        const raw = node.marks.some((mark) => mark.type.name === "inlineHtml" || mark.type.name === "code");
        if (raw || !escape || (state as unknown as { inAutolink?: boolean }).inAutolink) state.text(node.text!, false);
        else state.text(escapeHtml(node.text!));
      },
    },
    {
      bold: { open: "**", close: "**", mixable: true, expelEnclosingWhitespace: true },
      italic: { open: "*", close: "*", mixable: true, expelEnclosingWhitespace: true },
      strike: { open: "~~", close: "~~", mixable: true, expelEnclosingWhitespace: true },
      underline: { open: "", close: "" },
      inlineHtml: { open: "", close: "", escape: false },
      code: {
        open(_state, _mark, parent, index) {
          return backticksFor(parent.child(index), -1);
        },
        close(_state, _mark, parent, index) {
          return backticksFor(parent.child(index - 1), 1);
        },
        escape: false,
      },
      link: references
        ? {
            ...link,
            close(state, mark, parent, index) {
              const label = references.get(referenceKey(mark.attrs.href as string, mark.attrs.title as string | null));
              if (label === undefined || (state as unknown as { inAutolink?: boolean }).inAutolink) {
                return (link.close as (...args: unknown[]) => string)(state, mark, parent, index);
              }
              return `][${label}]`;
            },
          }
        : link,
    },
    { hardBreakNodeName: "hardBreak", strict: false },
  );
}

// Inline code fenced by more backticks than any run inside it, padded with
// spaces when it holds any.
function backticksFor(node: ProseMirrorNode, side: number): string {
  const text = node.isText ? node.text! : "";
  let longest = 0;
  for (const run of text.match(/`+/g) ?? []) longest = Math.max(longest, run.length);
  const ticks = "`".repeat(longest + 1);
  if (longest === 0) return ticks;
  return side < 0 ? ticks + " " : " " + ticks;
}

const plain = makeSerializer(false);
const escaped = makeSerializer(true);

// The Markdown of one block, without a final line break. Its links to the
// places `references` names are written as reference links.
export function freshBlock(node: ProseMirrorNode, escape: boolean, references?: References): string {
  const doc = node.type.schema.topNodeType.create(null, [node]);
  const serializer = references && references.size > 0 ? makeSerializer(escape, references) : escape ? escaped : plain;
  return serializer.serialize(doc, { tightLists: true }).replace(/\n+$/, "");
}
