// The editor's life on the page: one view for each note shown, gone with it,
// and the caret at the end of a note in the frame that first shows it.
import { render } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { MarkdownEditor } from "./MarkdownEditor";
import { installLayoutStubs } from "../testing/domPolyfills";

beforeAll(installLayoutStubs);

function editorOnPage(): Editor {
  const surface = document.querySelector(".tiptap-content") as (HTMLElement & { editor?: Editor }) | null;
  if (!surface?.editor) throw new Error("no editor on screen");
  return surface.editor;
}

const props = { isLoading: false, onChange: () => {}, onError: () => {} };

test("every note shown has one view, and a view left behind listens to nothing", () => {
  // A view listens to the page's selection changes while it lives.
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
    shown.rerender(<MarkdownEditor {...props} value="a" documentKey="/nb/a.md" noteFilePath="/nb/a.md" />);
    expect(listening).toBe(1);
    for (const name of ["b", "c", "d"]) {
      shown.rerender(<MarkdownEditor {...props} value={name} documentKey={`/nb/${name}.md`} noteFilePath={`/nb/${name}.md`} />);
      expect(listening).toBe(1);
    }
    shown.unmount();
    expect(listening).toBe(0);
  } finally {
    add.mockRestore();
    remove.mockRestore();
  }
});

test.each([
  ["opens ready has the caret at its end and the focus at once", false, true],
  ["opens while loading waits for the focus", true, false],
])("a note that %s", (_name, isLoading, focused) => {
  const shown = render(<MarkdownEditor {...props} isLoading={isLoading} value={"# Title\n\nfirst\n\nlast"} documentKey="/nb/a.md" noteFilePath="/nb/a.md" />);
  const editor = editorOnPage();
  expect(editor.view.hasFocus()).toBe(focused);
  if (focused) expect(editor.state.selection.head).toBe(editor.state.doc.content.size - 1);
  shown.unmount();
});
