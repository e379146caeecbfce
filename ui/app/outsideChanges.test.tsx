// Notes that other programs change while the page has them: shown again when
// nothing is unsaved, never written over when something is.
import { act } from "@testing-library/react";
import { NATIVE_EVENTS } from "./nativeEvents";
import { conflictMessage } from "./noteSession/conflictMessage";
import { advance, startApp, useWholePageFakes, editorOnScreen } from "./appUnderTest";
import { FakeNotebook, NOTEBOOK, type FakeKelpa } from "../testing/fakeNotebook";

vi.setConfig({ testTimeout: 20_000 });

const TODAY = "2026-04-18";
let fake: FakeKelpa;
let notebook: FakeNotebook;

useWholePageFakes((installed) => {
  fake = installed;
  notebook = new FakeNotebook().install(fake);
  notebook.writeDaily(TODAY, "first");
});

const editor = editorOnScreen;
const errorLine = () => document.querySelector(".inline-message.error")?.textContent ?? null;

async function typeInEditor(text: string) {
  await act(async () => {
    const instance = editor();
    instance.view.dispatch(instance.state.tr.insertText(text, instance.state.doc.content.size - 1));
  });
}

const start = () => startApp({ notebookPath: NOTEBOOK });

test.each([
  ["the panel is shown", NATIVE_EVENTS.panelOpened],
  ["the file watch reports a change", NATIVE_EVENTS.noteChanged],
])("when %s, a note with nothing unsaved shows the file's new text, with a history of its own", async (_name, event) => {
  await start();
  await typeInEditor(" edit");
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("first edit");
  notebook.writeDaily(TODAY, "from the phone");
  act(() => fake.emit(event));
  await advance(50);
  expect(editor().getText()).toBe("from the phone");
  // Undo must not bring back kelpa's own earlier text over the phone's.
  await act(async () => void editor().commands.undo());
  expect(editor().getText()).toBe("from the phone");
  await typeInEditor("!");
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("from the phone!");
  expect(errorLine()).toBeNull();
});

test("a reported change that left the version as kelpa knows it (its own save) reads nothing again", async () => {
  await start();
  const reads = fake.callsOf("open_daily_note").length;
  act(() => fake.emit(NATIVE_EVENTS.noteChanged));
  await advance(50);
  expect(fake.callsOf("open_daily_note")).toHaveLength(reads);
});

test("unsaved edits are never replaced; their save keeps both texts and says where the copy is", async () => {
  await start();
  fake.hold("save_note");
  await typeInEditor(" mine");
  await advance(400);
  notebook.writeDaily(TODAY, "theirs");
  act(() => fake.emit(NATIVE_EVENTS.noteChanged));
  await advance(50);
  expect(editor().getText()).toBe("first mine");
  fake.unhold("save_note");
  fake.release("save_note");
  await advance(50);
  expect(notebook.daily.get(TODAY)).toBe("theirs");
  const copy = [...notebook.notes.keys()].find((id) => id.includes("conflict"))!;
  expect(notebook.contentOf(copy)).toBe("first mine");
  expect(errorLine()).toBe(conflictMessage(NOTEBOOK, notebook.filePathOf(copy)));
  expect(errorLine()).toContain(`notes/${copy}.md`);
  expect(editor().getText()).toBe("theirs");
});
