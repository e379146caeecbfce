// A long note opens with only its last screens drawn and laid out: the
// blocks above are in the document all along, and are shown in a few turns
// after the opening, or at once as soon as the user may move above the
// shown ones.
import { act, render } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { MarkdownEditor } from "./MarkdownEditor";
import { DEFERRED_BLOCK_CLASS } from "./deferredBlocks";
import { installLayoutStubs } from "../testing/domPolyfills";
import { installFakeKelpa, removeFakeKelpa } from "../testing/fakeNotebook";

beforeAll(installLayoutStubs);
beforeEach(() => void installFakeKelpa());
afterEach(() => {
  vi.useRealTimers();
  removeFakeKelpa();
});

function editorOnPage(): Editor {
  const surface = document.querySelector(".tiptap-content") as (HTMLElement & { editor?: Editor }) | null;
  if (!surface?.editor) throw new Error("no editor on screen");
  return surface.editor;
}

const deferredBlocks = () => document.querySelectorAll(`.tiptap-content > .${DEFERRED_BLOCK_CLASS}`);
const blocks = () => document.querySelector(".tiptap-content")!.children;

// Sections of a heading, a paragraph, a list and a task list, as a note has.
function longNote(sections: number): string {
  const parts: string[] = [];
  for (let i = 0; i < sections; i++) {
    parts.push(`## Part ${i}`, `Words of part ${i}, *with* a [link](https://example.org/${i}).`, `- one ${i}\n- two ${i}`, `- [ ] task ${i}`);
  }
  return `${parts.join("\n\n")}\n\nThe end.\n`;
}

function openNote(value: string, onChange = vi.fn()) {
  const shown = render(
    <MarkdownEditor value={value} documentKey="/nb/long.md" noteFilePath="/nb/long.md" isLoading={false} onChange={onChange} onError={() => {}} />,
  );
  return { shown, editor: editorOnPage(), onChange };
}

// Runs the timers until the deferred blocks are shown.
function showTheRest() {
  act(() => void vi.advanceTimersByTime(1000));
}

test("a short note is laid out whole as it opens", () => {
  vi.useFakeTimers();
  openNote("# Title\n\nfirst\n\nlast\n");
  expect(deferredBlocks()).toHaveLength(0);
});

test("a long note opens with its first block and its last screens drawn, caret at the end; the rest shows bottom up", () => {
  vi.useFakeTimers();
  const { editor } = openNote(longNote(200));
  const all = blocks().length;
  const deferred = [...deferredBlocks()];
  expect(deferred.length).toBeGreaterThan(all / 2);
  // The deferred ones are one run from the second block on.
  const children = [...blocks()];
  expect(children.indexOf(deferred[0])).toBe(1);
  expect(children.indexOf(deferred.at(-1)!)).toBe(deferred.length);
  expect(editor.state.selection.head).toBe(editor.state.doc.content.size - 1);
  expect(editor.view.hasFocus()).toBe(true);
  // A deferred block is drawn empty (but for one the editor had drawn
  // already, the empty paragraph it starts with); the shown ones whole.
  expect(deferred.filter((block) => block.textContent !== "").length).toBeLessThanOrEqual(1);
  expect(blocks()[0].textContent).toBe("Part 0");
  expect(blocks()[all - 1].textContent).toBe("The end.");

  // The first turn shows the blocks just above the shown ones.
  for (let waited = 0; waited < 1000 && deferredBlocks().length === deferred.length; waited += 5) {
    act(() => void vi.advanceTimersByTime(5));
  }
  const left = deferredBlocks().length;
  expect(left).toBeGreaterThan(0);
  expect(left).toBeLessThan(deferred.length);
  expect([...blocks()].indexOf(deferredBlocks()[left - 1])).toBe(left);
  showTheRest();
  expect(deferredBlocks()).toHaveLength(0);
  // Every block drawn as the document has it.
  const texts: string[] = [];
  editor.state.doc.forEach((block) => texts.push(block.textContent));
  expect([...blocks()].map((block) => block.textContent)).toEqual(texts);
});

test.each([
  ["a wheel turn", (scroller: Element) => scroller.dispatchEvent(new WheelEvent("wheel", { bubbles: true }))],
  ["a click", (scroller: Element) => scroller.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }))],
  ["a key that moves the caret", (_: Element, content: Element) =>
    content.dispatchEvent(new KeyboardEvent("keydown", { key: "PageUp", bubbles: true }))],
  ["a shortcut", (_: Element, content: Element) =>
    content.dispatchEvent(new KeyboardEvent("keydown", { key: "a", ctrlKey: true, bubbles: true }))],
])("%s shows every deferred block at once", (_name, move) => {
  vi.useFakeTimers();
  openNote(longNote(200));
  expect(deferredBlocks().length).toBeGreaterThan(0);
  act(() => move(document.querySelector(".tiptap-scroll-shell")!, document.querySelector(".tiptap-content")!));
  expect(deferredBlocks()).toHaveLength(0);
});

test("typing at the end leaves the deferred blocks deferred, and the note is written whole", () => {
  vi.useFakeTimers();
  const note = longNote(200);
  const { editor, onChange } = openNote(note);
  const content = document.querySelector(".tiptap-content")!;
  const before = deferredBlocks().length;
  act(() => void content.dispatchEvent(new KeyboardEvent("keydown", { key: "x", bubbles: true })));
  act(() => void editor.commands.insertContent("x"));
  expect(deferredBlocks()).toHaveLength(before);
  const written = onChange.mock.calls.at(-1)![0]();
  expect(written).toBe(note.replace(/The end\.\n$/, "The end.x\n"));
});

test("edits among the deferred blocks (another program's, merged in) are drawn whole once shown", () => {
  vi.useFakeTimers();
  const { editor } = openNote(longNote(200));
  const before = deferredBlocks().length;
  const { schema } = editor;
  // A new paragraph after the first block, and a deferred heading changed.
  const afterFirst = editor.state.doc.firstChild!.nodeSize;
  let tr = editor.state.tr.insert(afterFirst, schema.nodes.paragraph.create(null, schema.text("new")));
  const heading = tr.doc.child(5);
  let headingPos = 0;
  for (let i = 0; i < 5; i++) headingPos += tr.doc.child(i).nodeSize;
  tr = tr.insertText("!", headingPos + heading.nodeSize - 1);
  act(() => void editor.view.dispatch(tr));
  // The new block is drawn at once; the deferred ones stay deferred.
  expect(deferredBlocks()).toHaveLength(before);
  showTheRest();
  expect(deferredBlocks()).toHaveLength(0);
  expect(blocks()[1].textContent).toBe("new");
  expect(blocks()[5].textContent).toBe("Part 1!");
});

test("another note opened meanwhile stops the showing of the last one", () => {
  vi.useFakeTimers();
  const { shown } = openNote(longNote(200));
  shown.rerender(
    <MarkdownEditor value="# Short\n" documentKey="/nb/short.md" noteFilePath="/nb/short.md" isLoading={false} onChange={() => {}} onError={() => {}} />,
  );
  expect(() => showTheRest()).not.toThrow();
  expect(deferredBlocks()).toHaveLength(0);
});

test("a long note that arrives in an editor waiting for it opens as a note made ready does", () => {
  vi.useFakeTimers();
  const common = { documentKey: "/nb/long.md", noteFilePath: "/nb/long.md", onChange: () => {}, onError: () => {} };
  const shown = render(<MarkdownEditor {...common} value="" isLoading />);
  shown.rerender(<MarkdownEditor {...common} value={longNote(200)} isLoading={false} />);
  const editor = editorOnPage();
  expect(deferredBlocks().length).toBeGreaterThan(0);
  expect(editor.isEditable).toBe(true);
  expect(editor.view.hasFocus()).toBe(true);
  expect(editor.state.selection.head).toBe(editor.state.doc.content.size - 1);
  showTheRest();
  expect(deferredBlocks()).toHaveLength(0);
});
