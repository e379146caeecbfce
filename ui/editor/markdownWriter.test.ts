import { Editor } from "@tiptap/core";
import { editorExtensions } from "./extensions";
import { createMarkdownWriter } from "./markdownWriter";
import { markdownOf } from "./markdownOf";

function editorWith(markdown: string): Editor {
  return new Editor({ extensions: editorExtensions((path) => path), content: markdown });
}

// Documents whose block boundaries exercise the writer's context: adjacent
// lists of one kind, alternating ordered-list delimiters, empty paragraphs,
// code blocks, hard breaks, marks at block edges.
const DOCUMENTS = [
  "",
  "one paragraph",
  "# Title\n\ntext\n\n- a\n- b\n\n1. x\n2. y",
  "- a\n- b\n\n\n- c\n- d",
  "1. a\n\n\n1) b\n\n\n1. c",
  "- [ ] a\n- [x] b\n\n\n- [ ] c",
  "```\ncode\n```\n\n```js\nmore\n```",
  "a\\\nb\n\n**bold** *it*\n\n> quote\n>\n> - in list",
  "![i](./a.assets/p.png \"T\")\n\n![j](j.png)\n\ntext",
  "---\n\n---\n\n- a\n\n  loose\n- b",
];

test.each(DOCUMENTS)("the block-cached writer equals a whole-document write: %j", (markdown) => {
  const editor = editorWith(markdown);
  const write = createMarkdownWriter(editor);
  expect(write.isIncremental).toBe(true);
  expect(write(editor.state.doc)).toBe(markdownOf(editor));
  editor.destroy();
});

test("after edits anywhere the cached writer still equals a whole-document write", () => {
  const editor = editorWith(DOCUMENTS.join("\n\n"));
  const write = createMarkdownWriter(editor);
  write(editor.state.doc);
  // Deterministic pseudo-random edits: typing, Enter (new and empty
  // paragraphs), deletions across block boundaries, list toggles.
  let seed = 7;
  const random = (n: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  for (let step = 0; step < 150; step++) {
    const size = editor.state.doc.content.size;
    const pos = 1 + random(Math.max(1, size - 1));
    const chain = editor.chain().setTextSelection(pos);
    switch (random(6)) {
      case 0: chain.insertContent("x").run(); break;
      case 1: chain.splitBlock().run(); break;
      case 2: chain.setTextSelection({ from: pos, to: Math.min(size - 1, pos + random(20)) }).deleteSelection().run(); break;
      case 3: chain.toggleBulletList().run(); break;
      case 4: chain.toggleOrderedList().run(); break;
      default: chain.splitBlock().splitBlock().run(); break;
    }
    expect(write(editor.state.doc)).toBe(markdownOf(editor));
  }
  editor.destroy();
});
