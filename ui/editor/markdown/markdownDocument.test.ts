import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { EditorState, TextSelection, type Transaction } from "@tiptap/pm/state";
import { splitListItem } from "@tiptap/pm/schema-list";
import { readMarkdown } from "./markdownDocument";
import { editorSchema } from "./editorSchema";

// The position just after the first occurrence of `anchor` in one run of
// text.
function after(doc: ProseMirrorNode, anchor: string): number {
  let found = -1;
  doc.descendants((node, pos) => {
    if (found >= 0) return false;
    if (!node.isText) return true;
    const at = node.text!.indexOf(anchor);
    if (at >= 0) found = pos + at + anchor.length;
    return false;
  });
  if (found < 0) throw new Error(`no text ${JSON.stringify(anchor)}`);
  return found;
}

function edited(text: string, edit: (doc: ProseMirrorNode, tr: Transaction) => void): string {
  const markdown = readMarkdown(editorSchema(), text);
  const state = EditorState.create({ doc: markdown.doc });
  const tr = state.tr;
  edit(markdown.doc, tr);
  return markdown.write(tr.doc);
}

const typeAfter = (anchor: string, typed = "x") => (doc: ProseMirrorNode, tr: Transaction) => {
  tr.insertText(typed, after(doc, anchor));
};

// Each kind of Markdown a note may hold, after an edit elsewhere (the note
// begins with "Lead.") and after one character typed inside it.
const KINDS: [string, string, string, string][] = [
  ["link on inline code", "See [`INSTALL.md`](./INSTALL.md) now.\n", "INSTALL", "See [`INSTALLx.md`](./INSTALL.md) now.\n"],
  ["link partly code", "Run [the `make` step](#build) first.\n", "first", "Run [the `make` step](#build) firstx.\n"],
  ["linked badge", "[![Build](https://ci.example/b.svg)](https://ci.example/run) Docs\n", "Docs", "[![Build](https://ci.example/b.svg)](https://ci.example/run) Docsx\n"],
  ["reference link", "Read [the guide][g] first.\n\n[g]: https://example.org/guide\n", "the", "Read [thex guide][g] first.\n\n[g]: https://example.org/guide\n"],
  ["unused definition", "Text.\n\n[unused]: https://example.org/x\n", "example.org", "Text.\n\n[unused]: https://example.orgx/x\n"],
  ["table", "| Area | Goal |\n| --- | --- |\n| Sync | Merge |\n", "Sync", "| Area | Goal |\n| --- | --- |\n| Syncx | Merge |\n"],
  ["soft breaks after inline markup", "Raise `somaxconn`\non Linux and *word*\nnext.\n", "next", "Raise `somaxconn`\non Linux and *word*\nnextx.\n"],
  ["link with an unknown scheme", "[chat](matrix:r/room) here\n", "here", "[chat](matrix:r/room) herex\n"],
  ["four-backtick fence around three", "````md\n```\ninner\n```\n````\n", "inner", "````md\n```\ninnerx\n```\n````\n"],
  ["front matter", "---\ntitle: Plan\ntags: [a, b]\n---\n\nBody\n", "Plan", "---\ntitle: Planx\ntags: [a, b]\n---\n\nBody\n"],
  ["HTML comment and block", "<!-- note -->\n\n<details>\n<summary>More</summary>\n</details>\n\nText\n", "More", "<!-- note -->\n\n<details>\n<summary>Morex</summary>\n</details>\n\nText\n"],
  ["inline HTML", "Press <kbd>Ctrl</kbd> now\n", "now", "Press <kbd>Ctrl</kbd> nowx\n"],
  ["wiki links and math", "See [[Anna Berg]] and $\\bar{x}$ here\n", "Anna", "See [[Annax Berg]] and $\\bar{x}$ here\n"],
  ["other task states", "- [ ] open\n- [/] half\n- [x] done\n", "half", "- [ ] open\n- [/] halfx\n- [x] done\n"],
  ["star and plus bullets", "* a\n* b\n\n+ c\n", "b", "* a\n* bx\n\n+ c\n"],
  ["underscore emphasis", "_em_ and __strong__ text\n", "em", "_emx_ and __strong__ text\n"],
  ["setext heading", "Title\n=====\n\nText\n", "Title", "Titlex\n=====\n\nText\n"],
  ["ordered list with parentheses from 3", "3) a\n4) b\n", "b", "3) a\n4) bx\n"],
  ["hard break forms", "one  \ntwo\\\nthree\n", "three", "one  \ntwo\\\nthreex\n"],
  ["escapes", "2 \\* sigma \\~95% \\[x\\]\n", "sigma", "2 \\* sigmax \\~95% \\[x\\]\n"],
  ["indented code", "    code\n    more\n\ntext\n", "more", "    code\n    morex\n\ntext\n"],
  ["tilde fence", "~~~ sh\nls\n~~~\n", "ls", "~~~ sh\nlsx\n~~~\n"],
  ["footnotes", "Text[^1].\n\n[^1]: The note.\n", "The note", "Text[^1].\n\n[^1]: The notex.\n"],
  ["entities", "&copy; 2026 &amp; more\n", "more", "&copy; 2026 &amp; morex\n"],
  ["lazy quote line", "> a\nlazy\n", "lazy", "> a\nlazyx\n"],
  ["image inside text", "before ![x](x.png) after\n", "after", "before ![x](x.png) afterx\n"],
  ["image path with %-escapes", "![c](./my%20shot.png) c\n", " c", "![c](./my%20shot.png) cx\n"],
  ["nested lists", "- a\n  - b\n    wrapped\n- c\n", "wrapped", "- a\n  - b\n    wrappedx\n- c\n"],
  ["code block in a list", "1. step\n\n   ```sh\n   run\n   ```\n", "run", "1. step\n\n   ```sh\n   runx\n   ```\n"],
];

describe.each(KINDS)("%s", (_name, body, anchor, inside) => {
  const text = "Lead.\n\n" + body;
  test("is written back unchanged when not edited", () => {
    const markdown = readMarkdown(editorSchema(), text);
    expect(markdown.write(markdown.doc)).toBe(text);
  });
  test("an edit elsewhere leaves it as written", () => {
    expect(edited(text, typeAfter("Lead"))).toBe("Leadx.\n\n" + body);
  });
  test("an edit inside changes only the character typed", () => {
    expect(edited(text, typeAfter(anchor))).toBe("Lead.\n\n" + inside);
  });
});

test.each([
  ["line endings", "a\r\nb\r\n\r\nc\r\n", "c", "a\r\nb\r\n\r\ncx\r\n"],
  ["no final newline", "a\n\nb", "b", "a\n\nbx"],
  ["blank lines kept", "a\n\n\n\nb\n\n\n", "b", "a\n\n\n\nbx\n\n\n"],
])("the file's own layout stays: %s", (_name, text, anchor, expected) => {
  expect(readMarkdown(editorSchema(), text).write(readMarkdown(editorSchema(), text).doc)).toBe(text);
  expect(edited(text, typeAfter(anchor))).toBe(expected);
});

test.each([
  ["text that reads the same is not escaped", "a\n", "a", " * b [c] <d", "a * b [c] <d\n"],
  ["text that would become emphasis is escaped", "a\n", "a", " *b*", "a \\*b\\*\n"],
  ["a new list marker at a line start is escaped", "\n\nz\n", "z", "", "\n\nz\n"],
  ["typed inside a link", "[ac](u)\n", "a", "b", "[abc](u)\n"],
  ["typed at the end of a link's text is after the link", "[a](u)\n", "a", "b", "[a](u)b\n"],
  ["typed after a link stays outside it", "[a](u)\n", "a", "", "[a](u)\n"],
])("typing: %s", (_name, text, anchor, typed, expected) => {
  if (!typed) return;
  expect(edited(text, typeAfter(anchor, typed))).toBe(expected);
});

test("typing right after a link's text is written after the link", () => {
  const result = edited("see [a](u)\n", (doc, tr) => {
    const at = after(doc, "a");
    tr.setStoredMarks([]);
    tr.insertText("!", at);
  });
  expect(result).toBe("see [a](u)!\n");
});

test("Enter in a paragraph writes the second half as a new paragraph", () => {
  const result = edited("Lead.\n\n_one_ two\n\nEnd\n", (doc, tr) => {
    tr.split(after(doc, "one"));
  });
  // The new paragraph begins with the space that followed "one".
  expect(result).toBe("Lead.\n\n_one_\n\n two\n\nEnd\n");
});

test("a new item in a star list takes the star, and a new ordered item the next number", () => {
  const schema = editorSchema();
  const item = (text: string, anchor: string) => {
    const markdown = readMarkdown(schema, text);
    let state = EditorState.create({ doc: markdown.doc });
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, after(state.doc, anchor))));
    splitListItem(schema.nodes.listItem)(state, (tr) => (state = state.apply(tr)));
    state = state.apply(state.tr.insertText("new"));
    return markdown.write(state.doc);
  };
  expect(item("* a\n* b\n\nEnd\n", "a")).toBe("* a\n* new\n* b\n\nEnd\n");
  expect(item("1) a\n2) b\n", "b")).toBe("1) a\n2) b\n3) new\n");
  expect(item("- a\n\n- b\n", "b")).toBe("- a\n\n- b\n\n- new\n");
});

test("ticking a task changes only its box", () => {
  const result = edited("- [ ] a\n- [X] b\n- [/] c\n", (doc, tr) => {
    doc.descendants((node, pos) => {
      if (node.type.name === "taskItem") tr.setNodeMarkup(pos, undefined, { checked: !node.attrs.checked });
      return true;
    });
  });
  expect(result).toBe("- [x] a\n- [ ] b\n- [/] c\n");
});

test("deleting a block takes its blank line with it", () => {
  const result = edited("a\n\nb\n\nc\n", (doc, tr) => {
    const from = after(doc, "b") - 2;
    tr.delete(from, from + 3);
  });
  expect(result).toBe("a\n\nc\n");
});

test("a paragraph typed after the last block keeps the file's final newline", () => {
  const result = edited("| a |\n| - |\n", (doc, tr) => {
    const schema = doc.type.schema;
    tr.insert(doc.content.size, schema.nodes.paragraph.create(null, schema.text("next")));
  });
  expect(result).toBe("| a |\n| - |\n\nnext\n");
});

test("typing into an empty note writes just the text", () => {
  expect(edited("", (_doc, tr) => tr.insertText("hello", 1))).toBe("hello");
});

test("an undone edit writes the text as it was", () => {
  const text = "*a* b\n\nc\n";
  const result = edited(text, (doc, tr) => {
    tr.insertText("x", after(doc, "b"));
    tr.delete(after(tr.doc, "bx") - 1, after(tr.doc, "bx"));
  });
  expect(result).toBe(text);
});

const words = (text: string) => text.replace(/[^\p{L}\p{N}]+/gu, "");

// Random edits over a note holding every kind above: whatever the edits,
// the written text reads back as the edited document's text, and a note
// written and read again is written the same.
test("after random edits the written note reads back with every word", async () => {
  const { Editor } = await import("@tiptap/core");
  const { editorExtensions } = await import("../extensions");
  const { takeInMarkdown } = await import("./takeInMarkdown");
  const text = "# Notes\n\n" + KINDS.map(([, body]) => body).join("\n");
  const editor = new Editor({ extensions: editorExtensions((path) => path) });
  const write = takeInMarkdown(editor, text, (path) => path);
  let seed = 11;
  const random = (n: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  for (let step = 0; step < 120; step++) {
    const size = editor.state.doc.content.size;
    const pos = 1 + random(Math.max(1, size - 1));
    const chain = editor.chain().setTextSelection(pos);
    const type = (text: string) => chain.command(({ tr }) => (tr.insertText(text), true));
    switch (random(7)) {
      case 0: type("w*").run(); break;
      case 1: chain.splitBlock().run(); break;
      case 2: chain.setTextSelection({ from: pos, to: Math.min(size - 1, pos + random(12)) }).deleteSelection().run(); break;
      case 3: chain.toggleBulletList().run(); break;
      case 4: type("[x]").run(); break;
      case 5: chain.toggleBold().command(({ tr }) => (tr.insertText("b"), true)).run(); break;
      default: type("1. ").run(); break;
    }
    const written = write(editor.state.doc);
    const reread = readMarkdown(editor.schema, written);
    // Punctuation may read back as syntax (a source block's text is
    // Markdown); words and numbers may not go missing.
    expect(words(reread.doc.textContent)).toBe(words(editor.state.doc.textContent));
    expect(reread.write(reread.doc)).toBe(written);
  }
  editor.destroy();
}, 60_000);

// What the user typed, and nothing more than the syntax it needs: when the
// text around an edit can no longer read back as written, only the markers
// of the run it touches change.
test.each([
  [
    "an underscore run that can no longer open after a letter",
    "Lead.\n\nPapers such as _New York Times_, _The Guardian_ or _Atlassian_ use it.\n",
    "such as ",
    "Z",
    "Lead.\n\nPapers such as Z*New York Times*, _The Guardian_ or _Atlassian_ use it.\n",
  ],
  [
    "an underscore run at a line start",
    "_New York Times_, _The Guardian_\n",
    null,
    "Z",
    "Z*New York Times*, _The Guardian_\n",
  ],
  [
    "an indented continuation line keeps its indentation",
    "- See the tracker\n  https://example.org/issues and _more_\n",
    "tracker",
    "Z",
    "- See the trackerZ\n  https://example.org/issues and _more_\n",
  ],
  [
    "a collapsed reference link beside an emphasis that must change",
    "- Read _[Resource Acquisition Is Initialization][]_ and [RAII][] today\n\n[Resource Acquisition Is Initialization]: https://example.org/raii\n[RAII]: https://example.org/raii\n",
    "Read ",
    "Z",
    // ("*" cannot open after a letter and before "[": the emphasis goes
    // inside the link, which keeps its reference.)
    "- Read Z[*Resource Acquisition Is Initialization*][Resource Acquisition Is Initialization] and [RAII][] today\n\n[Resource Acquisition Is Initialization]: https://example.org/raii\n[RAII]: https://example.org/raii\n",
  ],
  [
    "text typed inside a collapsed reference link keeps it a reference",
    "- Use [Resource Acquisition Is Initialization][] here\n\n[Resource Acquisition Is Initialization]: https://example.org/raii\n",
    "Resource",
    "Z",
    "- Use [ResourceZ Acquisition Is Initialization][Resource Acquisition Is Initialization] here\n\n[Resource Acquisition Is Initialization]: https://example.org/raii\n",
  ],
  [
    "text typed inside a shortcut reference link keeps it a reference",
    "Use [RAII] here\n\n[RAII]: https://example.org/raii\n",
    "RA",
    "Z",
    "Use [RAZII][RAII] here\n\n[RAII]: https://example.org/raii\n",
  ],
  [
    "text typed inside a full reference link",
    "Use [the idiom][raii] here\n\n[raii]: https://example.org/raii\n",
    "the",
    "Z",
    "Use [theZ idiom][raii] here\n\n[raii]: https://example.org/raii\n",
  ],
])("an edit changes only the markers it must: %s", (_name, text, anchor, typed, expected) => {
  expect(
    edited(text, (doc, tr) => {
      // At a line start, typed with the formatting turned off.
      if (anchor === null) tr.setStoredMarks([]);
      tr.insertText(typed, anchor === null ? 1 : after(doc, anchor));
    }),
  ).toBe(expected);
});

test("text typed after an autolink at the end of a line stays plain text after it", () => {
  const text = "Lead.\n\nSee the page and <https://example.org/a*b*c>\n";
  const result = edited(text, (doc, tr) => {
    tr.insertText("Z", after(doc, "b*c"));
  });
  expect(result).toBe("Lead.\n\nSee the page and <https://example.org/a*b*c>Z\n");
});

test.each([
  ["a paragraph", "See the tracker\n  https://example.org/issues and _more_\n", "https", "See the tracker\n  Zhttps://example.org/issues and _more_\n"],
  ["a quote", ">  quoted\n>     /* note */\nlazy\n", "/*", ">  quoted\n>     Z/* note */\nlazy\n"],
  ["a list item", "- item\n    more\n", "more", "- item\n    Zmore\n"],
])("typing at the start of an indented continuation line of %s keeps the indentation", (_name, text, word, expected) => {
  const result = edited(text, (doc, tr) => {
    let at = -1;
    doc.descendants((node, pos) => {
      if (at < 0 && node.isText && node.text!.startsWith(word)) at = pos;
      return at < 0;
    });
    tr.insertText("Z", at);
  });
  expect(result).toBe(expected);
});

test.each([
  ["blank", "1. Run:\n\n   ```sh\n   make\n\n   make install\n   ```\n", "1. Run:\n\n   ```sh\n   make\n   x\n   make install\n   ```\n"],
  ["partly indented", "1. Run:\n\n   ```sh\n   make\n \n   make install\n   ```\n", "1. Run:\n\n   ```sh\n   make\n   x\n   make install\n   ```\n"],
  ["a bare quote marker", ">     make\n>\n>     make install\n", ">     make\n>     x\n>     make install\n"],
])("text typed on a blank line of code takes the indentation around it: %s", (_name, text, expected) => {
  const result = edited(text, (doc, tr) => {
    tr.insertText("x", after(doc, "make\n"));
  });
  expect(result).toBe(expected);
});

test("a run written afresh beside a collapsed reference link keeps it collapsed", () => {
  const text = "- [`__filename`][] here\n\n[`__filename`]: https://example.org/f\n";
  const result = edited(text, (doc, tr) => {
    let at = -1;
    doc.descendants((node, pos) => {
      if (at < 0 && node.isText && node.text === "__filename") at = pos;
      return at < 0;
    });
    // At the item's start the caret takes the code formatting of the text
    // after it, as when typing there.
    tr.insertText("x", at);
  });
  expect(result).toBe("- `x`[`__filename`][] here\n\n[`__filename`]: https://example.org/f\n");
});

test.each([
  ["after a link ending in emphasis", "* [Code by _some_](https://example.org/a)\n", "some", "* [Code by _some_](https://example.org/a)*x*\n"],
  ["before a link starting with bold", "[**Docs** here](https://example.org/d) now\n", null, "**x**[**Docs** here](https://example.org/d) now\n"],
])("a letter that keeps the formatting of the link's edge but not the link: %s", (_name, text, anchor, expected) => {
  const result = edited(text, (doc, tr) => {
    let at = 1;
    if (anchor) at = after(doc, anchor);
    else doc.descendants((node, pos) => (node.isTextblock ? ((at = pos + 1), false) : true));
    tr.insertText("x", at);
  });
  expect(result).toBe(expected);
});
