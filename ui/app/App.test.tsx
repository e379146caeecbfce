import { Profiler } from "react";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { App } from "./App";
import { SETTINGS_STORAGE_KEY } from "./settingsStorage";
import { advance, startApp, useWholePageFakes, editorOnScreen } from "./appUnderTest";
import { FakeNotebook, NOTEBOOK, type FakeKelpa } from "../testing/fakeNotebook";

const TODAY = "2026-04-18";
let fake: FakeKelpa;
let notebook: FakeNotebook;

// Each test mounts the whole page with a real editor; shared machines can be slow.
vi.setConfig({ testTimeout: 30_000 });

useWholePageFakes((installed) => {
  fake = installed;
  notebook = new FakeNotebook().install(fake);
});

const editor = editorOnScreen;

function editorText(): string {
  return editor().getText();
}

// A user edit: one transaction typed at the end of the document.
async function type(text: string) {
  await act(async () => {
    const instance = editor();
    const end = instance.state.doc.content.size - 1;
    instance.view.dispatch(instance.state.tr.insertText(text, end));
  });
}

const button = (name: string) => screen.getByRole("button", { name });
// The texts and files saved; the base version each save states, and its
// asking to be refused over a changed note (to merge), are checked on their
// own (outsideChanges.test.tsx).
const saves = () =>
  fake.callsOf("save_note").map((call) => {
    const { baseVersion: _base, refuseIfChanged: _refuse, ...args } = call.args;
    return args;
  });

test("start-up opens today's note first and sends the listings after it", async () => {
  notebook.writeDaily(TODAY, "hello");
  await startApp();
  // The native side answers in this order: the day never waits for the
  // library's listing.
  expect(fake.commandNames().slice(0, 4)).toEqual([
    "sync_global_shortcut",
    "open_daily_note",
    "list_library_folders",
    "list_library_notes_grouped",
  ]);
  // The note on screen is watched for other programs' changes.
  expect(fake.commandNames()).toContain("watch_note");
  expect(fake.callsOf("open_daily_note")[0].args).toEqual({
    folderPath: NOTEBOOK,
    dateKey: TODAY,
    templatePath: null,
    carryTasks: true,
  });
  expect(editorText()).toBe("hello");
  expect(screen.getByText("Saturday, April 18")).toBeTruthy();
  expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!)).toMatchObject({
    notebookPath: NOTEBOOK,
    fontFamily: "Noto Serif",
  });
});

test("continuous typing writes nothing; one save follows 320 ms after the last keystroke", async () => {
  notebook.writeDaily(TODAY, "start");
  await startApp();
  for (const letter of "abcdef") {
    await type(letter);
    await advance(200);
  }
  expect(saves()).toEqual([]);
  await advance(119);
  expect(saves()).toEqual([]);
  await advance(1);
  expect(saves()).toEqual([{ filePath: notebook.dailyPath(TODAY), content: "startabcdef" }]);
  await advance(1000);
  expect(saves()).toHaveLength(1);
});

test("typing does not re-render the page, so a keystroke's cost does not grow with React's work", async () => {
  notebook.writeDaily(TODAY, "text");
  localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ notebookPath: NOTEBOOK }));
  let commits = 0;
  render(
    <Profiler id="page" onRender={() => commits++}>
      <App />
    </Profiler>,
  );
  await advance(10);
  const before = commits;
  for (const letter of "hello") await type(letter);
  expect(commits).toBe(before);
  await advance(320);
  expect(saves()).toEqual([{ filePath: notebook.dailyPath(TODAY), content: "texthello" }]);
});

test("an edit then Previous day still saves to the edited day, then shows the previous day", async () => {
  notebook.writeDaily(TODAY, "today");
  notebook.writeDaily("2026-04-17", "yesterday");
  await startApp();
  await type("!");
  fireEvent.click(button("Previous day"));
  await advance();
  expect(saves()).toEqual([{ filePath: notebook.dailyPath(TODAY), content: "today!" }]);
  expect(editorText()).toBe("yesterday");
  expect(screen.getByText("Friday, April 17")).toBeTruthy();
  await advance(1000);
  expect(saves()).toHaveLength(1);
});

test("settings and straight back within 320 ms shows the edited text, read after the save answered", async () => {
  notebook.writeDaily(TODAY, "draft");
  await startApp();
  await type(" two");
  fake.hold("save_note");
  fireEvent.click(button("Open settings"));
  await advance();
  fireEvent.click(button("Return to note"));
  await advance();
  const opensBeforeSave = fake.callsOf("open_daily_note").length;
  await advance(50);
  expect(fake.callsOf("open_daily_note")).toHaveLength(opensBeforeSave);
  fake.release("save_note");
  await advance();
  expect(fake.callsOf("open_daily_note")).toHaveLength(opensBeforeSave + 1);
  expect(editorText()).toBe("draft two");
});

test("quitting inside the pause writes the edit, and the app is told to end only once it is on disk", async () => {
  notebook.writeDaily(TODAY, "start");
  await startApp();
  await type("!");
  fake.hold("save_note");
  let ready = false;
  const quitting = fake.prepareToQuit().then(() => (ready = true));
  await advance();
  expect(saves()).toEqual([{ filePath: notebook.dailyPath(TODAY), content: "start!" }]);
  expect(ready).toBe(false);
  fake.release("save_note");
  await advance(1000);
  await act(() => quitting);
  expect(ready).toBe(true);
  await advance(1000);
  expect(saves()).toHaveLength(1);
});

// Quitting goes on once the editor has been quiet for a moment.
async function quit(): Promise<void> {
  const quitting = fake.prepareToQuit();
  await advance(1000);
  await act(() => quitting);
}

test("keys that reach the editor while quitting are written before the app is told to end", async () => {
  notebook.writeDaily(TODAY, "start");
  await startApp();
  let ready = false;
  const quitting = fake.prepareToQuit().then(() => (ready = true));
  await advance();
  expect(saves()).toEqual([]);
  await type("!");
  await advance(1000);
  await act(() => quitting);
  expect(ready).toBe(true);
  expect(saves()).toEqual([{ filePath: notebook.dailyPath(TODAY), content: "start!" }]);
});

test("quitting after a failed save tries the text once more; with nothing unsaved it writes nothing", async () => {
  notebook.writeDaily(TODAY, "text");
  await startApp();
  await quit();
  expect(saves()).toEqual([]);
  const save = fake.handlers.get("save_note")!;
  fake.on("save_note", () => {
    throw "Couldn't save the note: No space left on device (os error 28)";
  });
  await type("1");
  await advance(320);
  fake.on("save_note", save);
  await quit();
  expect(saves().at(-1)).toEqual({ filePath: notebook.dailyPath(TODAY), content: "text1" });
  expect(notebook.daily.get(TODAY)).toBe("text1");
});

test("a failed save shows its message; the next edit saves the whole text and clears it", async () => {
  notebook.writeDaily(TODAY, "text");
  await startApp();
  const save = fake.handlers.get("save_note")!;
  fake.on("save_note", () => {
    throw "Couldn't save the note: No space left on device (os error 28)";
  });
  await type("1");
  await advance(320);
  expect(screen.getByText("Couldn't save the note: No space left on device (os error 28)")).toBeTruthy();
  expect(editorText()).toBe("text1");
  fake.on("save_note", save);
  await type("2");
  await advance(320);
  expect(saves().at(-1)).toEqual({ filePath: notebook.dailyPath(TODAY), content: "text12" });
  expect(document.querySelector(".inline-message.error")).toBeNull();
});

test("an edit whose save failed while leaving the note comes back with the note and is saved again", async () => {
  notebook.writeDaily(TODAY, "today");
  await startApp();
  const save = fake.handlers.get("save_note")!;
  fake.on("save_note", () => {
    throw "Couldn't save the note: Permission denied (os error 13)";
  });
  await type("!");
  fireEvent.click(button("Previous day"));
  await advance();
  expect(screen.getByText("Couldn't save the note: Permission denied (os error 13)")).toBeTruthy();
  fake.on("save_note", save);
  fireEvent.click(button("Next day"));
  await advance();
  expect(editorText()).toBe("today!");
  await advance(320);
  expect(notebook.daily.get(TODAY)).toBe("today!");
  expect(document.querySelector(".inline-message.error")).toBeNull();
});

test("a load replaced by a newer one changes nothing when it answers late", async () => {
  notebook.writeDaily(TODAY, "today");
  notebook.writeDaily("2026-04-17", "seventeenth");
  notebook.writeDaily("2026-04-16", "sixteenth");
  await startApp();
  fake.hold("open_daily_note");
  fireEvent.click(button("Previous day"));
  await advance();
  fireEvent.click(button("Previous day"));
  await advance();
  // The replaced load (17th) answers while the newer one still waits.
  expect(fake.release("open_daily_note").args.dateKey).toBe("2026-04-17");
  await advance();
  expect(editorText()).toBe("today");
  expect(document.querySelector(".tiptap-editor-host.is-loading")).not.toBeNull();
  expect(screen.getByText("Thursday, April 16")).toBeTruthy();
  fake.unhold("open_daily_note");
  fake.release("open_daily_note");
  await advance();
  expect(editorText()).toBe("sixteenth");
  expect(document.querySelector(".tiptap-editor-host.is-loading")).toBeNull();
  expect(screen.getByText("Thursday, April 16")).toBeTruthy();
});

test("loading never writes, even when the editor would write the Markdown differently", async () => {
  notebook.writeDaily(TODAY, "* one\n* two\n\n# Title");
  await startApp();
  fireEvent.click(button("Go to today"));
  await advance(2000);
  fireEvent.click(button("Previous day"));
  await advance(2000);
  fireEvent.click(button("Next day"));
  await advance(2000);
  expect(saves()).toEqual([]);
  expect(notebook.daily.get(TODAY)).toBe("* one\n* two\n\n# Title");
});

test("on today the next-day button plans tomorrow; tomorrow is the last reachable day", async () => {
  await startApp();
  const plan = button("Plan tomorrow");
  expect(plan.className).toContain("is-muted-clickable");
  fireEvent.click(plan);
  await advance();
  expect(screen.getByText("Sunday, April 19")).toBeTruthy();
  expect((button("Next day") as HTMLButtonElement).disabled).toBe(true);
  expect(fake.callsOf("open_daily_note").at(-1)!.args.dateKey).toBe("2026-04-19");
  for (let i = 0; i < 12; i++) fireEvent.click(button("Previous day"));
  await advance();
  expect(fake.callsOf("open_daily_note").at(-1)!.args.dateKey).toBe("2026-04-07");
});

test("only today is opened with what a new day starts with; a day browsed to is opened plain", async () => {
  await startApp({ notebookPath: NOTEBOOK, dayTemplateNoteId: "templates/day", carryTasksToToday: false });
  expect(fake.callsOf("open_daily_note").at(-1)!.args).toEqual({
    folderPath: NOTEBOOK,
    dateKey: TODAY,
    templatePath: "templates/day",
    carryTasks: false,
  });
  fireEvent.click(button("Plan tomorrow"));
  await advance();
  fireEvent.click(button("Previous day"));
  fireEvent.click(button("Previous day"));
  await advance();
  expect(fake.callsOf("open_daily_note").slice(-2).map((call) => call.args)).toEqual([
    { folderPath: NOTEBOOK, dateKey: "2026-04-19" },
    { folderPath: NOTEBOOK, dateKey: "2026-04-17" },
  ]);
});

test("a template that is gone is let go, and the settings say why until the user chooses again", async () => {
  const notice = "The template note \u201Ctemplates/day\u201D could not be found.";
  fake.on("open_daily_note", ({ dateKey, templatePath }) => ({
    ...notebook.openDaily(String(dateKey)),
    ...(templatePath ? { startNotice: notice } : {}),
  }));
  await startApp({ notebookPath: NOTEBOOK, dayTemplateNoteId: "templates/day" });
  expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!)).toMatchObject({
    dayTemplateNoteId: null,
    dayTemplateNotice: notice,
  });
  fireEvent.click(button("Open settings"));
  await advance();
  const newDays = screen.getByRole("region", { name: "New days" });
  expect(within(newDays).getByRole("status").textContent).toBe(
    `${notice} New days start empty until you choose another note.`,
  );
  expect((within(newDays).getByLabelText("New days start from") as HTMLSelectElement).value).toBe("");
});

test("Go to today while today is shown reloads nothing and only focuses the editor", async () => {
  await startApp();
  await advance(10);
  const calls = fake.calls.length;
  (document.activeElement as HTMLElement | null)?.blur();
  fireEvent.click(button("Go to today"));
  await advance(10);
  expect(fake.calls.length).toBe(calls);
  expect(document.activeElement?.classList.contains("tiptap-content")).toBe(true);
});

test("a library listing failure keeps no day from opening; the library screen reports it", async () => {
  notebook.writeDaily(TODAY, "hello");
  fake.on("list_library_notes_grouped", () => {
    throw "Couldn't list the notes: Permission denied (os error 13)";
  });
  await startApp();
  expect(editorText()).toBe("hello");
  expect(screen.queryByText("Couldn't list the notes: Permission denied (os error 13)")).toBeNull();
  fireEvent.click(button("Previous day"));
  await advance();
  expect(fake.callsOf("open_daily_note").map((call) => call.args.dateKey)).toEqual([TODAY, "2026-04-17"]);
  fireEvent.click(button("Notes"));
  await advance();
  expect(screen.getByText("Couldn't list the notes: Permission denied (os error 13)")).toBeTruthy();
});

test("changing days lists nothing: the daily screen shows nothing of the library", async () => {
  await startApp();
  const listings = () => fake.callsOf("list_library_notes_grouped").length;
  const atStart = listings();
  fireEvent.click(button("Previous day"));
  await advance();
  fireEvent.click(button("Next day"));
  await advance();
  expect(listings()).toBe(atStart);
  expect(fake.callsOf("open_daily_note")).toHaveLength(3);
});

test("without a notebook the day and library buttons are disabled and the onboarding shows", async () => {
  await startApp({});
  const isDisabled = (name: string) => (button(name) as HTMLButtonElement).disabled;
  expect(isDisabled("Previous day")).toBe(true);
  expect(isDisabled("Next day")).toBe(true);
  expect(isDisabled("Notes")).toBe(true);
  expect(isDisabled("Go to today")).toBe(false);
  expect(isDisabled("Open settings")).toBe(false);
  expect(screen.getByText("Welcome to kelpa")).toBeTruthy();
  fireEvent.click(button("Open settings"));
  await advance();
  expect(within(document.querySelector(".panel-header")!).getByText("Settings")).toBeTruthy();
  expect(screen.getByText("Welcome to kelpa")).toBeTruthy();
  expect(fake.callsOf("open_daily_note")).toEqual([]);
});

test("the library editor shows the chosen note, falls back to the first note, and reads Note without one", async () => {
  notebook.writeNote("alpha", "first");
  notebook.writeNote("beta", "second");
  await startApp({ notebookPath: NOTEBOOK, lastLibraryNoteId: "gone" });
  fireEvent.click(button("Notes"));
  await advance();
  fireEvent.click(screen.getByText("Beta", { selector: ".lib-note-title" }));
  await advance();
  expect(editorText()).toBe("second");
  expect(within(document.querySelector(".panel-header")!).getByText("Beta")).toBeTruthy();
  expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!).lastLibraryNoteId).toBe("beta");

  const header = () => within(document.querySelector(".panel-header")!);
  // Returning through the history to a note that has since gone shows the
  // first note instead, and the selection follows.
  fireEvent.click(button("Open settings"));
  await advance();
  notebook.notes.delete("beta");
  fireEvent.click(button("Return to note"));
  await advance();
  expect(editorText()).toBe("first");
  expect(header().getByText("Alpha")).toBeTruthy();
  expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!).lastLibraryNoteId).toBe("alpha");

  fireEvent.click(button("Open settings"));
  await advance();
  notebook.notes.delete("alpha");
  fireEvent.click(button("Return to note"));
  await advance();
  expect(header().getByText("Note")).toBeTruthy();
  expect(screen.getByText("Nothing selected")).toBeTruthy();
  expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!).lastLibraryNoteId).toBeNull();
});
