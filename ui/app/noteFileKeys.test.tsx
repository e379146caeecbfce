// The panel's keys and the header's file buttons on the whole page: the note
// on screen goes to its default app or the file manager, failures show in
// the error line, and Alt+arrows walk the days.
import { act, fireEvent, screen } from "@testing-library/react";
import { FakeNotebook, NOTEBOOK, type FakeKelpa } from "../testing/fakeNotebook";
import { advance, startApp, useWholePageFakes } from "./appUnderTest";

const TODAY = "2026-04-18";
let fake: FakeKelpa;
let notebook: FakeNotebook;

vi.setConfig({ testTimeout: 30_000 });
useWholePageFakes((installed) => {
  fake = installed;
  notebook = new FakeNotebook().install(fake);
});

const headerTitle = () => document.querySelector(".panel-header .header-title")?.textContent;
const errorLine = () => document.querySelector(".inline-message.error")?.textContent ?? null;
const editorSurface = () => document.querySelector(".ProseMirror") as HTMLElement;

async function press(init: KeyboardEventInit, target: EventTarget = editorSurface() ?? document.body) {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  await act(async () => {
    target.dispatchEvent(event);
  });
  await advance();
  return event;
}

const CTRL_O = { key: "o", code: "KeyO", ctrlKey: true };
const CTRL_SHIFT_O = { key: "O", code: "KeyO", ctrlKey: true, shiftKey: true };
const ALT_LEFT = { key: "ArrowLeft", code: "ArrowLeft", altKey: true };
const ALT_RIGHT = { key: "ArrowRight", code: "ArrowRight", altKey: true };

describe.each([
  ["the keys", () => press(CTRL_O), () => press(CTRL_SHIFT_O)],
  [
    "the header buttons",
    async () => {
      fireEvent.click(screen.getByRole("button", { name: /Open in default app/ }));
      await advance();
    },
    async () => {
      fireEvent.click(screen.getByRole("button", { name: /Show in file manager/ }));
      await advance();
    },
  ],
])("handing the note over with %s", (_how, openIt, revealIt) => {
  test("today's note goes to its default app and to the file manager", async () => {
    notebook.writeDaily(TODAY, "hello");
    await startApp();
    await openIt();
    await revealIt();
    const path = notebook.dailyPath(TODAY);
    expect(fake.callsOf("open_note_in_default_app").map((c) => c.args)).toEqual([{ filePath: path }]);
    expect(fake.callsOf("reveal_note_in_finder").map((c) => c.args)).toEqual([{ filePath: path }]);
    expect(errorLine()).toBeNull();
  });

  test("a failure shows in the error line", async () => {
    fake.on("open_note_in_default_app", () => {
      throw "kelpa couldn't open that note.";
    });
    fake.on("reveal_note_in_finder", () => {
      throw "Couldn't open the file manager: No such file or directory (os error 2)";
    });
    await startApp();
    await openIt();
    expect(errorLine()).toBe("kelpa couldn't open that note.");
    await revealIt();
    expect(errorLine()).toBe("Couldn't open the file manager: No such file or directory (os error 2)");
  });
});

test("an edit still inside its pause is saved before the note is handed over", async () => {
  notebook.writeDaily(TODAY, "hello");
  await startApp();
  await act(async () => {
    const surface = document.querySelector(".tiptap-content") as HTMLElement & {
      editor: { commands: { insertContentAt: (at: number, text: string) => void } };
    };
    surface.editor.commands.insertContentAt(1, "new ");
  });
  await press(CTRL_O);
  const order = fake.commandNames().filter((name) => name === "save_note" || name === "open_note_in_default_app");
  expect(order).toEqual(["save_note", "open_note_in_default_app"]);
});

test("the file keys do nothing, and take nothing, without a note on screen", async () => {
  await startApp();
  fireEvent.click(screen.getByRole("button", { name: "Open settings" }));
  await advance();
  const event = await press(CTRL_O, document.body);
  expect(event.defaultPrevented).toBe(false);
  expect(fake.callsOf("open_note_in_default_app")).toEqual([]);
  expect(screen.queryByRole("button", { name: /Open in default app/ })).toBeNull();
});

test("Alt+Left and Alt+Right walk the days from the editor; plain arrows stay with it", async () => {
  await startApp();
  expect(headerTitle()).toBe("Saturday, April 18");
  const plain = await press({ key: "ArrowLeft", code: "ArrowLeft" });
  expect(headerTitle()).toBe("Saturday, April 18");
  expect(plain.defaultPrevented).toBe(false);

  const back = await press(ALT_LEFT);
  expect(back.defaultPrevented).toBe(true);
  expect(headerTitle()).toBe("Friday, April 17");
  await press(ALT_LEFT);
  expect(headerTitle()).toBe("Thursday, April 16");
  await press(ALT_RIGHT);
  await press(ALT_RIGHT);
  expect(headerTitle()).toBe("Saturday, April 18");
  // Tomorrow can be planned, but no further.
  await press(ALT_RIGHT);
  expect(headerTitle()).toBe("Sunday, April 19");
  const beyond = await press(ALT_RIGHT);
  expect(headerTitle()).toBe("Sunday, April 19");
  expect(beyond.defaultPrevented).toBe(false);
  expect(fake.callsOf("open_daily_note").map((c) => c.args.dateKey)).toEqual([
    "2026-04-18",
    "2026-04-17",
    "2026-04-16",
    "2026-04-17",
    "2026-04-18",
    "2026-04-19",
  ]);
});

test("Alt+arrows leave a library note alone", async () => {
  notebook.writeNote("plan", "# Plan");
  await startApp({ notebookPath: NOTEBOOK, lastLibraryNoteId: "plan" });
  fireEvent.click(screen.getByRole("button", { name: "Notes" }));
  await advance();
  fireEvent.click(document.querySelector(".lib-note-title")!);
  await advance();
  const before = fake.callsOf("open_daily_note").length;
  await press(ALT_LEFT);
  expect(fake.callsOf("open_daily_note")).toHaveLength(before);
  await press(CTRL_O);
  expect(fake.callsOf("open_note_in_default_app").map((c) => c.args)).toEqual([
    { filePath: notebook.filePathOf("plan") },
  ]);
});
