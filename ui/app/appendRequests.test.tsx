// `kelpa --append` as the page takes it: into the editor when the day is on
// screen (keeping what the user is typing), straight to the file otherwise,
// and a clear answer when there is no notebook to add to.
import { act } from "@testing-library/react";
import { NATIVE_EVENTS } from "./nativeEvents";
import { advance, editorOnScreen, startApp, useWholePageFakes } from "./appUnderTest";
import { NO_NOTEBOOK_MESSAGE } from "./useAppendRequests";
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
let nextId = 1;

function requestAppend(text: string, dateKey = TODAY): string {
  const requestId = String(nextId++);
  act(() => fake.emit(NATIVE_EVENTS.appendRequested, { requestId, dateKey, text }));
  return requestId;
}

const answers = () => fake.callsOf("answer_append").map((call) => call.args);

// As a key press does: at the caret.
async function typeAtCaret(text: string) {
  await act(async () => {
    const instance = editor();
    instance.view.dispatch(instance.state.tr.insertText(text));
  });
}

test("with the day on screen, the text joins what the user is typing and is answered once saved", async () => {
  await startApp({ notebookPath: NOTEBOOK });
  // The editor has put the caret at the end of the note, as on opening.
  await advance(10);
  await act(async () => void editor().commands.setTextSelection(editor().state.doc.content.size - 1));
  await typeAtCaret(" and more");
  fake.hold("save_note");
  const id = requestAppend("- [ ] call the bank");
  await advance(50);
  // The caret stays where the user types; the task comes after.
  await typeAtCaret("!");
  expect(editor().getText()).toContain("first and more!");
  expect(editor().getText()).toContain("call the bank");
  expect(answers()).toEqual([]);
  fake.unhold("save_note");
  fake.releaseAll();
  await advance(400);
  expect(answers()).toEqual([{ requestId: id, message: null }]);
  expect(fake.callsOf("append_daily_note")).toHaveLength(0);
  await advance(400);
  expect(notebook.daily.get(TODAY)).toBe("first and more!\n\n- [ ] call the bank");
});

test("on another screen the text goes to the day's file and shows on going back", async () => {
  await startApp({ notebookPath: NOTEBOOK });
  await act(async () => (document.querySelector('[aria-label="Notes"]') as HTMLElement | null)?.click());
  await advance(50);
  expect(document.querySelector(".tiptap-content")).toBeNull();
  const id = requestAppend("from the terminal");
  await advance(50);
  expect(fake.callsOf("append_daily_note").map((call) => call.args)).toEqual([
    { folderPath: NOTEBOOK, dateKey: TODAY, text: "from the terminal" },
  ]);
  expect(answers()).toEqual([{ requestId: id, message: null }]);
  expect(notebook.daily.get(TODAY)).toBe("first\n\nfrom the terminal\n");
  act(() => fake.emit(NATIVE_EVENTS.panelOpened));
  await advance(50);
  expect(editor().getText()).toContain("from the terminal");
});

test("another day than the one on screen is written to its file", async () => {
  await startApp({ notebookPath: NOTEBOOK });
  requestAppend("yesterday's thought", "2026-04-17");
  await advance(50);
  expect(notebook.daily.get("2026-04-17")).toBe("yesterday's thought\n");
  expect(editor().getText()).toBe("first");
});

test.each([
  ["no notebook is chosen", {}, NO_NOTEBOOK_MESSAGE],
  ["the file cannot be written", { notebookPath: NOTEBOOK }, "Couldn't write the note: Permission denied"],
])("when %s, the answer says why", async (_name, settings, message) => {
  fake.on("append_daily_note", () => {
    throw "Couldn't write the note: Permission denied";
  });
  await startApp(settings);
  await act(async () => (document.querySelector('[aria-label="Notes"]') as HTMLElement | null)?.click());
  const id = requestAppend("lost?");
  await advance(50);
  expect(answers()).toEqual([{ requestId: id, message }]);
});
