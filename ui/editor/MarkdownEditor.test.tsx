// The editor's life on the page: one view for each note shown, gone with it,
// and the caret at the end of a note in the frame that first shows it.
import { render } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { MarkdownEditor } from "./MarkdownEditor";
import { installLayoutStubs } from "../testing/domPolyfills";
import { installFakeKelpa, removeFakeKelpa } from "../testing/fakeNotebook";

beforeAll(installLayoutStubs);
beforeEach(() => void installFakeKelpa());
afterEach(removeFakeKelpa);

function editorOnPage(): Editor {
  const surface = document.querySelector(".tiptap-content") as (HTMLElement & { editor?: Editor }) | null;
  if (!surface?.editor) throw new Error("no editor on screen");
  return surface.editor;
}

const props = { isLoading: false, onChange: () => {}, onError: () => {} };

test("a note's view goes with it: views listening to the page never pile up", async () => {
  // A view listens to the page's selection changes while it lives. At most
  // two live: the note's, and one made ahead for the next note.
  let listening = 0;
  const add = vi.spyOn(document, "addEventListener").mockImplementation(function (this: Document, type, ...rest) {
    if (type === "selectionchange") listening++;
    return EventTarget.prototype.addEventListener.call(this, type, ...(rest as [EventListener]));
  });
  const remove = vi.spyOn(document, "removeEventListener").mockImplementation(function (this: Document, type, ...rest) {
    if (type === "selectionchange") listening--;
    return EventTarget.prototype.removeEventListener.call(this, type, ...(rest as [EventListener]));
  });
  try {
    // React listens on the page from its first render: counted from after it.
    const shown = render(<div />);
    listening = 0;
    for (const name of ["a", "b", "c", "d", "e"]) {
      shown.rerender(<MarkdownEditor {...props} value={name} documentKey={`/nb/${name}.md`} noteFilePath={`/nb/${name}.md`} />);
      // A spare made while the page was idle.
      await new Promise((idle) => setTimeout(idle, 250));
      expect(listening).toBeLessThanOrEqual(2);
    }
    shown.unmount();
    expect(listening).toBeLessThanOrEqual(1);
  } finally {
    add.mockRestore();
    remove.mockRestore();
  }
});

test.each([
  ["a paragraph", "# Title\n\nfirst\n\nlast", "last"],
  // The editor keeps an empty paragraph after a closing list to type in:
  // the note does not end there.
  ["a list", "# Title\n\n- one", "one"],
])("a note that ends with %s and opens ready has the caret at its end, focused, at once", (_name, value, lastText) => {
  const shown = render(<MarkdownEditor {...props} value={value} documentKey="/nb/a.md" noteFilePath="/nb/a.md" />);
  const editor = editorOnPage();
  expect(editor.view.hasFocus()).toBe(true);
  const { $head } = editor.state.selection;
  expect($head.parent.textContent).toBe(lastText);
  expect($head.parentOffset).toBe(lastText.length);
  shown.unmount();
});

test("a note that opens while loading waits for the focus", () => {
  const shown = render(<MarkdownEditor {...props} isLoading value="text" documentKey="/nb/a.md" noteFilePath="/nb/a.md" />);
  expect(editorOnPage().view.hasFocus()).toBe(false);
  shown.unmount();
});

test("each note's editor is its own, and finds its images beside that note", () => {
  const shown = render(<MarkdownEditor {...props} value="![a](./a.assets/p.png)" documentKey="/nb/a.md" noteFilePath="/nb/a.md" />);
  const first = editorOnPage();
  const history = first.state;
  shown.rerender(<MarkdownEditor {...props} value="![b](./b.assets/q.png)" documentKey="/nb/deep/b.md" noteFilePath="/nb/deep/b.md" />);
  const second = editorOnPage();
  expect(second).not.toBe(first);
  expect(first.isDestroyed).toBe(true);
  expect(second.state).not.toBe(history);
  const sources = () => [...document.querySelectorAll(".tiptap-content img.tiptap-image")].map((img) => img.getAttribute("src"));
  expect(sources()).toEqual([expect.stringContaining("/nb/deep/b.assets/q.png")]);
  // An image that arrives as Markdown from the editor's own commands too.
  second.commands.insertContent("![c](./c.png)");
  expect(sources()).toContainEqual(expect.stringContaining("/nb/deep/c.png"));
  shown.unmount();
});

test.each([
  ["ticks an open task and clears a done one, as an edit", false, "- [x] call\n- [ ] send"],
  ["does nothing while the note is loading", true, null],
])("clicking a task's checkbox %s", (_name, isLoading, written) => {
  const changes: string[] = [];
  const onChange = (markdown: () => string) => changes.push(markdown());
  const shown = render(
    <MarkdownEditor {...props} isLoading={isLoading} onChange={onChange} value={"- [ ] call\n- [x] send"} documentKey="/nb/a.md" noteFilePath="/nb/a.md" />,
  );
  const boxes = [...document.querySelectorAll<HTMLInputElement>(".tiptap-content input[type=checkbox]")];
  expect(boxes.map((box) => box.checked)).toEqual([false, true]);
  boxes[0].click();
  document.querySelectorAll<HTMLInputElement>(".tiptap-content input[type=checkbox]")[1].click();
  expect(changes.at(-1) ?? null).toBe(written);
  const shownState = [...document.querySelectorAll<HTMLInputElement>(".tiptap-content input[type=checkbox]")].map((box) => box.checked);
  expect(shownState).toEqual(isLoading ? [false, true] : [true, false]);
  shown.unmount();
});
