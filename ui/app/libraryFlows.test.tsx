import { act, fireEvent, screen, within } from "@testing-library/react";
import { SETTINGS_STORAGE_KEY } from "./settingsStorage";
import { advance, startApp as startPage, useWholePageFakes, editorOnScreen } from "./appUnderTest";
import { FakeNotebook, NOTEBOOK, type FakeKelpa } from "../testing/fakeNotebook";

// Each case renders the whole page with its editor; on a busy machine that
// takes seconds.
vi.setConfig({ testTimeout: 20_000 });

let fake: FakeKelpa;
let library: FakeNotebook;

useWholePageFakes((installed) => {
  fake = installed;
  library = new FakeNotebook({
    notes: { "projects/plan": "the plan", "projects/client/brief": "brief", welcome: "hello" },
    folders: ["projects", "projects/client", "archive"],
  }).install(fake);
});

const startApp = (settings: Record<string, unknown> = {}) => startPage({ notebookPath: NOTEBOOK, ...settings });

const button = (name: string) => screen.getByRole("button", { name });
const storedSettings = () => JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!);
const headerTitle = () => document.querySelector(".panel-header .header-title")?.textContent;
const isOnLibrary = () => document.querySelector(".library-view") !== null;
const noteTitles = () => [...document.querySelectorAll(".lib-note-title")].map((e) => e.textContent);
const folderNames = () => [...document.querySelectorAll(".lib-folder-name")].map((e) => e.textContent);

async function click(element: Element) {
  fireEvent.click(element);
  await advance();
}

async function openLibrary() {
  await click(button("Notes"));
}

async function openNote(title: string) {
  await click(screen.getByText(title, { selector: ".lib-note-title" }));
}

const editor = editorOnScreen;

async function typeInEditor(text: string) {
  await act(async () => {
    const instance = editor();
    instance.view.dispatch(instance.state.tr.insertText(text, instance.state.doc.content.size - 1));
  });
}

function composerField(): HTMLInputElement {
  return document.getElementById("new-item-name") as HTMLInputElement;
}

async function fillComposer(text: string) {
  fireEvent.change(composerField(), { target: { value: text } });
  await advance();
}

// Enter in the field submits the sheet's form (the browser's implicit submission).
async function submitComposer() {
  fireEvent.submit(composerField().form!);
  await advance();
}

describe("the composer", () => {
  test("spaces only do nothing; Cancel closes; opening again starts empty", async () => {
    await startApp();
    await openLibrary();
    await click(button("Note"));
    expect(document.activeElement).toBe(composerField());
    await fillComposer("   ");
    await submitComposer();
    expect(fake.callsOf("create_library_note")).toEqual([]);
    expect(composerField().value).toBe("   ");

    await click(button("Cancel"));
    expect(composerField()).toBeNull();
    await click(button("Note"));
    expect(composerField().value).toBe("");
  });

  test("a note is created at the top of the library, whatever folder is in view, and opened", async () => {
    await startApp();
    await openLibrary();
    await click(button("Note"));
    await fillComposer("  Project brief ");
    await submitComposer();
    expect(fake.callsOf("create_library_note").map((c) => c.args)).toEqual([
      { folderPath: NOTEBOOK, title: "Project brief" },
    ]);
    expect(composerField()).toBeNull();
    expect(headerTitle()).toBe("Project brief");
    expect(editor()).toBeTruthy();
    expect(storedSettings().lastLibraryNoteId).toBe("project-brief");
    // A history entry: back to notes returns to the list, which now holds it.
    await click(button("Back to notes"));
    expect(noteTitles()).toContain("Project brief");
  });

  test("a folder path creates the nested folders and the page stays on the library", async () => {
    await startApp();
    await openLibrary();
    await click(button("Folder"));
    expect(screen.getByLabelText("Folder name")).toBe(composerField());
    await fillComposer("travel/japan");
    await click(button("Create"));
    expect(fake.callsOf("create_library_folder").map((c) => c.args)).toEqual([
      { folderPath: NOTEBOOK, directory: "travel/japan" },
    ]);
    expect(composerField()).toBeNull();
    expect(isOnLibrary()).toBe(true);
    expect(folderNames()).toEqual(expect.arrayContaining(["travel", "japan"]));
  });

  test("a failed create keeps the sheet and its text, and says why there and on the library", async () => {
    fake.on("create_library_folder", () => {
      throw "Couldn't create the folder: Permission denied (os error 13)";
    });
    await startApp();
    await openLibrary();
    await click(button("Folder"));
    await fillComposer("locked");
    await click(button("Create"));
    expect(within(document.querySelector(".composer-modal")!).getByRole("alert").textContent).toBe(
      "Couldn't create the folder: Permission denied (os error 13)",
    );
    expect(composerField().value).toBe("locked");
    await click(button("Cancel"));
    expect(document.querySelector(".panel-body .inline-message.error")?.textContent).toBe(
      "Couldn't create the folder: Permission denied (os error 13)",
    );
  });
});

test("a folder row's add button creates an untitled note inside that folder", async () => {
  await startApp();
  await openLibrary();
  await click(button("Add note in client"));
  expect(fake.callsOf("create_library_note").map((c) => c.args)).toEqual([
    { folderPath: NOTEBOOK, title: "", directory: "projects/client" },
  ]);
  expect(headerTitle()).toBe("Untitled");
  expect(library.notes.has("projects/client/untitled")).toBe(true);
});

test("the header's Create note makes an untitled note at the top, and a failure shows on the library", async () => {
  await startApp();
  await openLibrary();
  fake.on("create_library_note", () => {
    throw "Couldn't create the note: No space left on device (os error 28)";
  });
  await click(button("Create note"));
  expect(isOnLibrary()).toBe(true);
  expect(screen.getByRole("alert").textContent).toBe("Couldn't create the note: No space left on device (os error 28)");
});

test.each([
  ["the header's Create note", () => button("Create note")],
  ["a folder row's add button", () => button("Add note in client")],
])("a double click on %s makes one note", async (_name, target) => {
  await startApp();
  await openLibrary();
  fake.hold("create_library_note");
  fireEvent.click(target());
  fireEvent.click(target());
  await advance();
  fake.unhold("create_library_note");
  fake.release("create_library_note");
  await advance();
  expect(fake.callsOf("create_library_note")).toHaveLength(1);
  expect([...library.notes.keys()].filter((id) => id.endsWith("untitled") || id.includes("untitled-"))).toHaveLength(1);
});

describe("a text whose save failed", () => {
  const failSaves = () =>
    fake.on("save_note", () => {
      throw "Couldn't write the note: No space left on device (os error 28)";
    });

  test("edited back to what is on disk, it is gone: opening the note again shows the file", async () => {
    await startApp();
    await openLibrary();
    await openNote("Welcome");
    const save = fake.handlers.get("save_note")!;
    failSaves();
    await typeInEditor(" world");
    await advance(400);
    expect(document.querySelector(".inline-message.error")).not.toBeNull();
    await act(async () => {
      const instance = editor();
      const end = instance.state.doc.content.size - 1;
      instance.view.dispatch(instance.state.tr.delete(end - " world".length, end));
    });
    await advance(400);
    fake.on("save_note", save);
    await click(button("Back to notes"));
    await openNote("Plan");
    await click(button("Back to notes"));
    await openNote("Welcome");
    await advance(400);
    expect(editor().getText()).toBe("hello");
    expect(library.contentOf("welcome")).toBe("hello");
  });

  test("never comes back in a note created later under the deleted note's path", async () => {
    library.writeNote("untitled", "old text");
    await startApp();
    await openLibrary();
    await openNote("Untitled");
    failSaves();
    await typeInEditor(" typed");
    await advance(400);
    await click(button("Delete note"));
    await click(within(document.querySelector(".composer-modal")!).getByRole("button", { name: "Delete note" }));
    expect(library.notes.has("untitled")).toBe(false);
    library.install(fake);
    await click(button("Create note"));
    await advance(400);
    expect(library.notes.has("untitled")).toBe(true);
    expect(editor().getText()).toBe("");
    expect(library.contentOf("untitled")).toBe("");
    // Only the one attempt that failed ever sent the old text.
    expect(fake.callsOf("save_note").filter((c) => c.args.content === "old text typed")).toHaveLength(1);
  });
});

describe("renaming the open note", () => {
  async function startRename() {
    fireEvent.doubleClick(document.querySelector(".header-title")!);
    await advance();
    return screen.getByRole("textbox", { name: "Rename note" }) as HTMLInputElement;
  }

  test("the same title, spaces or Escape send nothing and show the title again", async () => {
    await startApp();
    await openLibrary();
    await openNote("Plan");
    expect(document.querySelector(".header-title.is-editable")).toBeTruthy();

    let field = await startRename();
    expect(field.value).toBe("Plan");
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 4]);
    fireEvent.keyDown(field, { key: "Enter" });
    await advance();
    expect(headerTitle()).toBe("Plan");

    field = await startRename();
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.blur(field);
    await advance();
    expect(headerTitle()).toBe("Plan");

    field = await startRename();
    fireEvent.change(field, { target: { value: "Other" } });
    fireEvent.keyDown(field, { key: "Escape" });
    await advance();
    expect(headerTitle()).toBe("Plan");
    expect(fake.callsOf("rename_library_note")).toEqual([]);
    expect(fake.callsOf("save_note")).toEqual([]);
  });

  test("unsaved edits go to the old file first; the rename follows once, and the editor keeps the edits", async () => {
    await startApp();
    await openLibrary();
    await openNote("Plan");
    await typeInEditor(" revised");
    fake.hold("save_note");

    const field = await startRename();
    fireEvent.change(field, { target: { value: "Roadmap" } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    await advance();
    expect(fake.callsOf("save_note").map((c) => c.args)).toEqual([
      {
        filePath: library.filePathOf("projects/plan"),
        content: "the plan revised",
        baseVersion: library.versionOf(library.filePathOf("projects/plan")),
        refuseIfChanged: true,
      },
    ]);
    expect(fake.callsOf("rename_library_note")).toEqual([]);

    fake.unhold("save_note");
    fake.release("save_note");
    await advance();
    expect(fake.callsOf("rename_library_note").map((c) => c.args)).toEqual([
      { folderPath: NOTEBOOK, noteId: "projects/plan", title: "Roadmap" },
    ]);
    expect(headerTitle()).toBe("Roadmap");
    expect(editor().getText()).toBe("the plan revised");
    expect(library.contentOf("projects/roadmap")).toBe("the plan revised");
    expect(storedSettings().lastLibraryNoteId).toBe("projects/roadmap");
    // Nothing is written back to the old name afterwards.
    await advance(2000);
    expect(fake.callsOf("save_note")).toHaveLength(1);
    expect(library.notes.has("projects/plan")).toBe(false);
  });

  test("a failed rename keeps the note and its title and shows why", async () => {
    fake.on("rename_library_note", () => {
      throw "A note with that name already exists.";
    });
    await startApp();
    await openLibrary();
    await openNote("Plan");
    const field = await startRename();
    fireEvent.change(field, { target: { value: "Welcome" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await advance();
    expect(headerTitle()).toBe("Plan");
    expect(document.querySelector(".inline-message.error")?.textContent).toBe("A note with that name already exists.");
  });
});

describe("deleting", () => {
  test("a selected note that is not open: the selection clears and the library stays", async () => {
    await startApp({ lastLibraryNoteId: "welcome" });
    await openLibrary();
    expect(document.querySelector(".lib-note-row.is-active .lib-note-title")?.textContent).toBe("Welcome");
    await click(button("Delete Welcome"));
    expect(screen.getByRole("heading", { name: 'Delete "Welcome"?' })).toBeTruthy();
    await click(button("Delete note"));
    expect(fake.callsOf("delete_note").map((c) => c.args)).toEqual([{ filePath: library.filePathOf("welcome") }]);
    expect(isOnLibrary()).toBe(true);
    expect(noteTitles()).not.toContain("Welcome");
    expect(document.querySelector(".sheet-backdrop")).toBeNull();
    expect(storedSettings().lastLibraryNoteId).toBeNull();
  });

  test("the open note from the header: Deleting... while it runs, then the library", async () => {
    await startApp();
    await openLibrary();
    await openNote("Welcome");
    await click(button("Delete note"));
    fake.hold("delete_note");
    await click(within(document.querySelector(".composer-modal")!).getByRole("button", { name: "Delete note" }));
    const running = button("Deleting...") as HTMLButtonElement;
    expect(running.disabled).toBe(true);
    expect((button("Cancel") as HTMLButtonElement).disabled).toBe(true);
    await click(document.querySelector(".sheet-backdrop")!);
    expect(document.querySelector(".sheet-backdrop")).toBeTruthy();

    fake.release("delete_note");
    await advance();
    expect(isOnLibrary()).toBe(true);
    expect(headerTitle()).toBe("Notes");
    expect(document.querySelector(".sheet-backdrop")).toBeNull();
    expect(library.notes.has("welcome")).toBe(false);
  });

  test("leaving the deleted note adds no history entry: Escape goes back past it", async () => {
    await startApp();
    await openLibrary();
    await openNote("Welcome");
    await click(button("Delete note"));
    await click(within(document.querySelector(".composer-modal")!).getByRole("button", { name: "Delete note" }));
    expect(isOnLibrary()).toBe(true);
    // Back to the library visited before the note, not to the deleted note.
    fireEvent.keyDown(document.body, { key: "Escape" });
    await advance();
    expect(isOnLibrary()).toBe(true);
    expect(document.querySelector(".tiptap-content")).toBeNull();
    fireEvent.keyDown(document.body, { key: "Escape" });
    await advance();
    expect(headerTitle()).toBe("Saturday, April 18");
  });

  test("an edit still waiting to be saved is not written back after its note is deleted", async () => {
    await startApp();
    await openLibrary();
    await openNote("Welcome");
    await typeInEditor(" world");
    await click(button("Delete note"));
    await click(within(document.querySelector(".composer-modal")!).getByRole("button", { name: "Delete note" }));
    await advance(2000);
    expect(fake.callsOf("save_note")).toEqual([]);
    expect(library.notes.has("welcome")).toBe(false);
  });

  test("a failed delete keeps the dialog open and says why", async () => {
    fake.on("delete_note", () => {
      throw "Couldn't delete the note: Permission denied (os error 13)";
    });
    await startApp();
    await openLibrary();
    await click(button("Delete Welcome"));
    await click(button("Delete note"));
    const dialog = within(document.querySelector(".composer-modal")!);
    expect(dialog.getByRole("alert").textContent).toBe("Couldn't delete the note: Permission denied (os error 13)");
    expect((dialog.getByRole("button", { name: "Delete note" }) as HTMLButtonElement).disabled).toBe(false);
    await click(dialog.getByRole("button", { name: "Cancel" }));
    expect(document.querySelector(".sheet-backdrop")).toBeNull();
    expect(noteTitles()).toContain("Welcome");
  });

  test("a folder that holds the open note: footprint, then the note closes and the library shows", async () => {
    await startApp();
    await openLibrary();
    await openNote("Brief");
    await click(button("Back to notes"));
    await click(button("Delete folder projects"));
    expect(screen.getByText("Contains 2 notes and 1 folder.")).toBeTruthy();
    expect(document.querySelector(".delete-target-path")?.textContent).toBe("projects");
    await click(button("Delete folder"));
    expect(fake.callsOf("delete_library_folder").map((c) => c.args)).toEqual([
      { folderPath: NOTEBOOK, directory: "projects" },
    ]);
    expect(isOnLibrary()).toBe(true);
    expect(folderNames()).toEqual(["archive"]);
    expect(storedSettings().lastLibraryNoteId).toBeNull();
    await click(button("Delete folder archive"));
    expect(screen.getByText("This folder is empty.")).toBeTruthy();
  });
});

test("after a restart the sidebar marks the note selected last", async () => {
  await startApp({ lastLibraryNoteId: "projects/client/brief" });
  await openLibrary();
  expect([...document.querySelectorAll(".lib-note-row.is-active .lib-note-title")].map((e) => e.textContent)).toEqual([
    "Brief",
  ]);
});
