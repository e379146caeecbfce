// A paste that finishes after the user moved to another note never touches
// that other note's error line.
import { act, render } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { MarkdownEditor } from "./MarkdownEditor";
import { installLayoutStubs } from "../testing/domPolyfills";
import { installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../testing/fakeNotebook";

let fake: FakeKelpa;

beforeAll(installLayoutStubs);
beforeEach(() => {
  fake = installFakeKelpa();
});
afterEach(removeFakeKelpa);

function editor(): Editor {
  const surface = document.querySelector(".tiptap-content") as (HTMLElement & { editor?: Editor }) | null;
  if (!surface?.editor) throw new Error("no editor on screen");
  return surface.editor;
}

function pasteImage() {
  const file = new File([new Uint8Array([137, 80, 78, 71])], "shot.png", { type: "image/png" });
  const clipboardData = { items: [{ type: "image/png", getAsFile: () => file }], files: [file], types: ["Files"] };
  const event = Object.assign(new Event("paste", { cancelable: true }), { clipboardData });
  const view = editor().view;
  view.someProp("handlePaste", (handle) => handle(view, event as unknown as ClipboardEvent, view.state.doc.slice(0, 0)));
}

test.each([
  ["fails", () => {
    throw "Couldn't save the pasted image: No space left on device (os error 28)";
  }],
  ["succeeds", () => ({ filePath: "/nb/notes/a.assets/p.png", markdownPath: "./a.assets/p.png" })],
])("a paste that %s after the user moved to another note leaves that note's error line alone", async (_name, answer) => {
  const onError = vi.fn();
  const props = { value: "text", isLoading: false, onChange: () => {}, onError };
  const view = render(<MarkdownEditor {...props} documentKey="/nb/notes/a.md" noteFilePath="/nb/notes/a.md" />);
  fake.hold("save_pasted_image");
  fake.on("save_pasted_image", answer);
  await act(async () => pasteImage());
  view.rerender(<MarkdownEditor {...props} documentKey="/nb/notes/b.md" noteFilePath="/nb/notes/b.md" />);
  await act(async () => {
    fake.unhold("save_pasted_image");
    fake.release("save_pasted_image");
  });
  await act(async () => new Promise((done) => setTimeout(done, 20)));
  expect(fake.callsOf("save_pasted_image")).toHaveLength(1);
  expect(onError).not.toHaveBeenCalled();
});
