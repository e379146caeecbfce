import { Editor } from "@tiptap/core";
import { DOMParser } from "@tiptap/pm/model";
import { editorExtensions } from "./extensions";
import { markdownOf } from "./markdownOf";
import { markdownAfresh, pastedMarkdown, takeInMarkdown } from "./markdown/takeInMarkdown";
import { installFakeKelpa, removeFakeKelpa } from "../testing/fakeNotebook";

beforeEach(() => {
  installFakeKelpa();
});
afterEach(removeFakeKelpa);

function editorWith(markdown: string): Editor {
  const editor = new Editor({ extensions: editorExtensions((path) => `asset:${path}`) });
  takeInMarkdown(editor, markdown, (path) => `asset:${path}`);
  return editor;
}

// The note read, then written whole in kelpa's own forms: what every block
// the user makes is written as.
function roundTrip(markdown: string): string {
  const editor = editorWith(markdown);
  try {
    return markdownAfresh(editor.state.doc);
  } finally {
    editor.destroy();
  }
}

test.each([
  ["image with title", '![shot](./a.assets/p.png "Shot")', '![shot](./a.assets/p.png "Shot")'],
  ["image without title", "![cat](cat.png)", "![cat](cat.png)"],
  ["image inside a paragraph", "before ![x](x.png) after", "before ![x](x.png) after"],
  ["image with a URL", "![](https://example.com/x.png)", "![](https://example.com/x.png)"],
  ["image path with letters beyond ASCII", "![c](./café.assets/p.png)", "![c](./café.assets/p.png)"],
  ["image path with %-escapes", "![c](./my%20shot.png)", "![c](./my%20shot.png)"],
  ["image path with spaces", "![c](<./My notes.assets/p.png>)", "![c](<./My notes.assets/p.png>)"],
  ["image path with an open parenthesis", "![c](<./a(.png>)", "![c](<./a(.png>)"],
  ["image held as a data address", "![dot](data:image/png;base64,iVBORw0KGgo=)", "![dot](data:image/png;base64,iVBORw0KGgo=)"],
  ["heading levels", "# One\n\n###### Six", "# One\n\n###### Six"],
  ["emphasis", "**b** *i* ~~s~~ `c`", "**b** *i* ~~s~~ `c`"],
  ["code with backticks", "``a ` b``", "`` a ` b ``"],
  ["code block", "```js\nlet a = `x`;\n```", "```js\nlet a = `x`;\n```"],
  ["tight list", "- a\n- b", "- a\n- b"],
  ["loose list", "- a\n\n- b", "- a\n\n- b"],
  ["star bullets become dashes", "* a\n* b", "- a\n- b"],
  ["ordered list from 9", "9. a\n10. b", " 9. a\n10. b"],
  ["nested task lists", "- [ ] top\n  - [x] inner\n  - [ ] other", "- [ ] top\n  - [x] inner\n  - [ ] other"],
  ["task list", "- [x] done\n- [ ] todo", "- [x] done\n- [ ] todo"],
  ["angle brackets that read as text stay", "a < b > c", "a < b > c"],
  ["inline html is kept as written", "a <b>x</b>", "a <b>x</b>"],
  ["an html block is kept as written", "<div>\n*x*\n</div>", "<div>\n*x*\n</div>"],
  ["hard break", "one\\\ntwo", "one\\\ntwo"],
  ["soft break stays a line break", "one\ntwo", "one\ntwo"],
  ["block quote", "> quoted\n> more", "> quoted\n> more"],
  ["horizontal rule", "a\n\n---\n\nb", "a\n\n---\n\nb"],
  ["link with title", '[k](https://k.example "K")', '[k](https://k.example "K")'],
  ["autolink form", "<https://k.example>", "<https://k.example>"],
  ["bare address stays text", "see https://k.example now", "see https://k.example now"],
  ["markdown punctuation escaped", "\\*not emphasis\\*", "\\*not emphasis\\*"],
])("%s", (_name, input, expected) => {
  expect(roundTrip(input)).toBe(expected);
});

test("an image keeps its written path and loads from the display address", () => {
  const editor = editorWith('intro\n\n![shot](./a.assets/p.png "Shot")');
  const image = editor.state.doc.child(1).firstChild!;
  expect(image.type.name).toBe("image");
  expect(image.attrs).toMatchObject({
    src: "asset:./a.assets/p.png",
    markdownSrc: "./a.assets/p.png",
    alt: "shot",
    title: "Shot",
  });
  const img = editor.view.dom.querySelector("img.tiptap-image")!;
  expect(img.getAttribute("src")).toBe("asset:./a.assets/p.png");
  expect(img.getAttribute("data-markdown-src")).toBe("./a.assets/p.png");
  expect(img.classList.contains("tiptap-image")).toBe(true);
  expect(img.getAttribute("draggable")).toBe("false");
  expect(img.getAttribute("loading")).toBe("lazy");
  editor.destroy();
});

test("a pasted image beside a note whose name has a space reads back as the same image", () => {
  const editor = editorWith("");
  editor.commands.insertContent({
    type: "image",
    attrs: { src: "asset:x", markdownSrc: "./My notes.assets/pasted-1.png", alt: "shot", title: null },
  });
  const written = markdownAfresh(editor.state.doc);
  editor.destroy();
  const reread = editorWith(written);
  expect(reread.state.doc.firstChild?.firstChild?.attrs).toMatchObject({ markdownSrc: "./My notes.assets/pasted-1.png" });
  reread.destroy();
});

test("underlined text is written without the underline", () => {
  const warn = vi.spyOn(console, "warn");
  const editor = editorWith("plain words");
  editor.chain().selectAll().setUnderline().run();
  expect(markdownOf(editor)).toBe("plain words");
  expect(warn).not.toHaveBeenCalled();
  editor.destroy();
});

test("HTML images keep their address and data addresses are refused", () => {
  const editor = editorWith("");
  const html = document.createElement("div");
  html.innerHTML = '<img src="https://x.example/a.png" alt="a"><img src="data:image/png;base64,AAAA" alt="b">';
  const doc = DOMParser.fromSchema(editor.schema).parse(html);
  editor.view.dispatch(editor.state.tr.replaceWith(0, editor.state.doc.content.size, doc.content));
  expect(markdownOf(editor)).toBe("![a](https://x.example/a.png)");
  editor.destroy();
});

test("pasted Markdown text comes in as a note reads it: a table kept as written, emphasis formatted", () => {
  const editor = new Editor({ element: document.createElement("div"), extensions: editorExtensions((path) => path) });
  const write = takeInMarkdown(editor, "Lead", (path) => path);
  const paste = (text: string) => editor.view.dispatch(editor.state.tr.replaceSelection(pastedMarkdown(editor, text, (path) => path)));
  editor.commands.setTextSelection(5);
  paste("| a | b |\n| - | - |\n| 1 | 2 |\n\nafter *x*");
  expect(write(editor.state.doc)).toBe("Lead\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nafter *x*");
  paste(" and **y**");
  expect(editor.state.doc.lastChild!.textContent).toBe("after x and y");
  editor.destroy();
});

// Typing as a user does: one transaction a character, so the link
// extension's autolinking runs after each, at the caret.
function typeAt(editor: Editor, at: number | "end", text: string): void {
  editor.commands.setTextSelection(at === "end" ? editor.state.doc.content.size - 1 : at);
  for (const char of text) editor.view.dispatch(editor.state.tr.insertText(char));
}

test.each([
  [
    "after an autolink at the end of the note",
    "Lead\n\nSee the page and <https://example.org/a*b*c>\n",
    "end",
    "Z",
    "Lead\n\nSee the page and <https://example.org/a*b*c>Z\n",
  ],
  [
    "after an inline link at the end of a line",
    "See [the page](https://example.org/p)\nnext line\n",
    "the page",
    "Z",
    "See [the page](https://example.org/p)Z\nnext line\n",
  ],
  [
    "an address, which stays text until a space ends it",
    "See the docs here\n",
    "docs",
    " https://k.example/a_b",
    "See the docs https://k.example/a_b here\n",
  ],
  [
    "an address and a space, which make it an autolink, and more text",
    "See the docs here\n",
    "docs",
    " https://k.example/a_b Z",
    "See the docs <https://k.example/a_b> Z here\n",
  ],
] as const)("typing %s: the link stays as written and the text goes after it", (_name, text, anchor, typed, expected) => {
  const editor = new Editor({ element: document.createElement("div"), extensions: editorExtensions((path) => path) });
  const write = takeInMarkdown(editor, text, (path) => path);
  const at = anchor === "end" ? "end" : editor.state.doc.textBetween(0, editor.state.doc.content.size, "\n", "\n").indexOf(anchor);
  let position: number | "end" = "end";
  if (at !== "end") {
    editor.state.doc.descendants((node, pos) => {
      if (position !== "end" || !node.isText) return position === "end";
      const found = node.text!.indexOf(anchor);
      if (found >= 0) position = pos + found + anchor.length;
      return false;
    });
  }
  typeAt(editor, position, typed);
  const written = write(editor.state.doc);
  expect(written).toBe(expected);
  // Read again, the link is a link of the same address and the typed text
  // is not in it.
  const reread = editorWith(written);
  const links: string[] = [];
  reread.state.doc.descendants((node) => {
    const link = node.marks.find((mark) => mark.type.name === "link");
    if (link) links.push(`${node.text}->${link.attrs.href}`);
  });
  expect(links.join(" ")).not.toContain("Z");
  reread.destroy();
  editor.destroy();
});
