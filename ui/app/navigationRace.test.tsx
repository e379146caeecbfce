// The newest thing the user did decides what is on screen. A flow's answer
// that arrives after the user moved on is applied to its own note (listed,
// renamed, deleted) but never takes the screen. Each case holds the answer
// back in the fake runtime, lets the user move, then lets it through.
import { act, fireEvent, screen, within } from "@testing-library/react";
import { NATIVE_EVENTS } from "./nativeEvents";
import { advance, startApp as startPage, useWholePageFakes, editorOnScreen } from "./appUnderTest";
import { FakeNotebook, NOTEBOOK, type FakeKelpa } from "../testing/fakeNotebook";

vi.setConfig({ testTimeout: 20_000 });

const TODAY_HEADING = "Saturday, April 18";
let fake: FakeKelpa;
let library: FakeNotebook;

useWholePageFakes((installed) => {
  fake = installed;
  library = new FakeNotebook({ notes: { plan: "the plan", welcome: "hello" } }).install(fake);
  library.writeDaily("2026-04-18", "today's text");
});

const startApp = () => startPage({ notebookPath: NOTEBOOK });
const button = (name: string) => screen.getByRole("button", { name });
const headerTitle = () => document.querySelector(".panel-header .header-title")?.textContent;
const isOnLibrary = () => document.querySelector(".library-view") !== null;
const noteTitles = () => [...document.querySelectorAll(".lib-note-title")].map((e) => e.textContent);
const editorText = () => editorOnScreen().getText();
const composerField = () => document.getElementById("new-item-name") as HTMLInputElement | null;

async function click(element: Element) {
  fireEvent.click(element);
  await advance();
}

async function openNote(title: string) {
  await click(screen.getByText(title, { selector: ".lib-note-title" }));
}

// Lets every held answer of `command` through, and the ones asked for later.
async function letThrough(command: string) {
  fake.unhold(command);
  await act(async () => {
    while (fake.held.some((entry) => entry.call.command === command)) fake.release(command);
  });
  await advance();
}

async function showPanel() {
  act(() => fake.emit(NATIVE_EVENTS.panelOpened));
  await advance();
}

async function submitComposer(title: string) {
  await click(button("Note"));
  fireEvent.change(composerField()!, { target: { value: title } });
  fireEvent.submit(composerField()!.form!);
  await advance();
}

// The answers a create waits for: the file is made, then the lists that
// show it come back.
const CREATE_ANSWERS = ["create_library_note", "list_library_notes_grouped"];

describe("a note created from the header of a library note", () => {
  test.each(CREATE_ANSWERS)("Back to notes while %s is on its way shows the library, listing the note", async (held) => {
    await startApp();
    await click(button("Notes"));
    await openNote("Plan");
    fake.hold(held);
    await click(button("Create note"));
    await click(button("Back to notes"));
    expect(isOnLibrary()).toBe(true);

    await letThrough(held);
    expect(isOnLibrary()).toBe(true);
    expect(headerTitle()).toBe("Notes");
    expect(library.notes.has("untitled")).toBe(true);
    expect(noteTitles()).toContain("Untitled");
    expect(document.querySelector(".tiptap-content")).toBeNull();
  });

  test("with no move in between, the created note still takes the screen", async () => {
    await startApp();
    await click(button("Notes"));
    await openNote("Plan");
    fake.hold("create_library_note");
    await click(button("Create note"));
    await letThrough("create_library_note");
    expect(headerTitle()).toBe("Untitled");
    expect(editorText()).toBe("");
  });
});

describe("a note created with the composer", () => {
  test.each([
    ["Escape", async () => {
      fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
      await advance();
    }],
    ["Cancel", () => click(button("Cancel"))],
    // Where "Back to notes" is about to appear: the sheet's backdrop still
    // covers it.
    ["a click beside the sheet", async () => {
      const backdrop = document.querySelector(".sheet-backdrop")!;
      fireEvent.mouseDown(backdrop);
      await click(backdrop);
    }],
  ])("closing the sheet with %s while the file is being made keeps the library, listing the note", async (_how, close) => {
    await startApp();
    await click(button("Notes"));
    fake.hold("create_library_note");
    await submitComposer("Trip ideas");
    await close();
    expect(composerField()).toBeNull();

    await letThrough("create_library_note");
    expect(isOnLibrary()).toBe(true);
    expect(noteTitles()).toContain("Trip ideas");
    expect(library.notes.has("trip-ideas")).toBe(true);
    // Opening the sheet again starts afresh.
    await click(button("Note"));
    expect(composerField()!.value).toBe("");
  });

  test.each(CREATE_ANSWERS)("the panel shown again while %s is on its way keeps today's note", async (held) => {
    await startApp();
    await click(button("Notes"));
    fake.hold(held);
    await submitComposer("Trip ideas");
    await showPanel();
    await letThrough(held);
    expect(headerTitle()).toBe(TODAY_HEADING);
    expect(editorText()).toBe("today's text");
    expect(composerField()).toBeNull();
    expect(library.notes.has("trip-ideas")).toBe(true);
    await click(button("Notes"));
    expect(noteTitles()).toContain("Trip ideas");
  });

  test("a folder made while the user went to today leaves today on screen", async () => {
    await startApp();
    await click(button("Notes"));
    await click(button("Folder"));
    fireEvent.change(composerField()!, { target: { value: "travel" } });
    fake.hold("create_library_folder");
    fireEvent.submit(composerField()!.form!);
    await advance();
    await showPanel();
    await letThrough("create_library_folder");
    expect(headerTitle()).toBe(TODAY_HEADING);
    expect(library.folders.has("travel")).toBe(true);
  });
});

test("deleting the open note, answered after the panel was shown again, leaves today's note on screen", async () => {
  await startApp();
  await click(button("Notes"));
  await openNote("Welcome");
  await click(button("Delete note"));
  fake.hold("delete_note");
  await click(within(document.querySelector(".composer-modal")!).getByRole("button", { name: "Delete note" }));
  // Today's note is still being read when the delete answers.
  fake.hold("open_daily_note");
  await showPanel();
  expect(headerTitle()).toBe(TODAY_HEADING);

  await letThrough("delete_note");
  expect(headerTitle()).toBe(TODAY_HEADING);
  await letThrough("open_daily_note");
  expect(headerTitle()).toBe(TODAY_HEADING);
  expect(editorText()).toBe("today's text");
  expect(library.notes.has("welcome")).toBe(false);
  await click(button("Notes"));
  expect(noteTitles()).not.toContain("Welcome");
});

test("renaming a note, answered after the user opened another, renames it and leaves the other on screen", async () => {
  await startApp();
  await click(button("Notes"));
  await openNote("Plan");
  fireEvent.doubleClick(document.querySelector(".header-title")!);
  await advance();
  const field = screen.getByRole("textbox", { name: "Rename note" });
  fireEvent.change(field, { target: { value: "Roadmap" } });
  fake.hold("rename_library_note");
  fireEvent.keyDown(field, { key: "Enter" });
  await advance();
  await click(button("Back to notes"));
  await openNote("Welcome");

  await letThrough("rename_library_note");
  expect(headerTitle()).toBe("Welcome");
  expect(editorText()).toBe("hello");
  expect(library.contentOf("roadmap")).toBe("the plan");
  await click(button("Back to notes"));
  expect(noteTitles()).toEqual(["Roadmap", "Welcome"]);
  expect(document.querySelector(".lib-note-row.is-active .lib-note-title")?.textContent).toBe("Welcome");
});
