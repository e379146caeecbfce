// The page's part in the panel's life, through the whole App: the panel being
// shown, Escape, the notebook choice, the shortcut status and the theme.
import { act, fireEvent, screen, within } from "@testing-library/react";
import { NATIVE_EVENTS } from "./nativeEvents";
import { SETTINGS_STORAGE_KEY } from "./settingsStorage";
import { advance, startApp, useWholePageFakes } from "./appUnderTest";
import { FakeNotebook, NOTEBOOK, type FakeKelpa } from "../testing/fakeNotebook";

const TODAY = "2026-04-18";
let fake: FakeKelpa;
let notebook: FakeNotebook;

useWholePageFakes((installed) => {
  fake = installed;
  notebook = new FakeNotebook().install(fake);
  notebook.writeDaily(TODAY, "today's text");
});

const button = (name: string) => screen.getByRole("button", { name });
const headerTitle = () => document.querySelector(".panel-header .header-title")?.textContent;
const editorText = () => document.querySelector(".tiptap-content")?.textContent;
const count = (command: string) => fake.callsOf(command).length;

async function click(name: string) {
  fireEvent.click(button(name));
  await advance();
}

async function pressEscape(init: KeyboardEventInit = {}) {
  fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape", ...init });
  await advance();
}

async function showPanel() {
  act(() => fake.emit(NATIVE_EVENTS.panelOpened));
  await advance();
}

async function openLibraryNote(title: string) {
  await click("Notes");
  const titles = [...document.querySelectorAll(".lib-note-title")];
  const item = titles.find((element) => element.textContent === title)?.closest("button");
  if (!item) throw new Error(`no library note titled ${title}`);
  fireEvent.click(item);
  await advance();
}

describe("the panel being shown", () => {
  test("with today's note on screen and unchanged on disk it only checks the file's version", async () => {
    await startApp();
    const before = fake.commandNames().length;
    await showPanel();
    // (Besides asking, until it has told the way back once, whether a tray
    // shows kelpa's icon: no file is read for that.)
    const reads = fake.commandNames().slice(before).filter((name) => name !== "get_tray_icon_state");
    expect(reads).toEqual(["watch_note"]);
    expect(editorText()).toBe("today's text");
  });

  test("from a library note it lands on today with an empty history, so Escape hides", async () => {
    notebook.writeNote("plan", "the plan");
    await startApp();
    await openLibraryNote("Plan");
    expect(editorText()).toBe("the plan");

    await showPanel();
    expect(headerTitle()).toBe("Saturday, April 18");
    expect(editorText()).toBe("today's text");
    expect(fake.callsOf("open_daily_note").at(-1)?.args).toMatchObject({ folderPath: NOTEBOOK, dateKey: TODAY });

    await pressEscape();
    expect(count("hide_main_window")).toBe(1);
    expect(headerTitle()).toBe("Saturday, April 18");
  });

  test("after midnight it moves to the new day", async () => {
    await startApp();
    vi.setSystemTime(new Date(2026, 3, 19, 0, 5));
    await showPanel();
    expect(headerTitle()).toBe("Sunday, April 19");
    expect(fake.callsOf("open_daily_note").at(-1)?.args.dateKey).toBe("2026-04-19");
  });

  test("tomorrow, planned the evening before, is opened again as today once it is", async () => {
    await startApp({ notebookPath: NOTEBOOK, dayTemplateNoteId: "templates/day" });
    await click("Plan tomorrow");
    expect(fake.callsOf("open_daily_note").at(-1)?.args).toEqual({ folderPath: NOTEBOOK, dateKey: "2026-04-19" });
    const opened = count("open_daily_note");
    vi.setSystemTime(new Date(2026, 3, 19, 7, 0));
    await showPanel();
    expect(fake.callsOf("open_daily_note").slice(opened).map((call) => call.args)).toEqual([
      { folderPath: NOTEBOOK, dateKey: "2026-04-19", templatePath: "templates/day", carryTasks: true },
    ]);
    // Shown again the same day, it is only checked.
    await showPanel();
    expect(count("open_daily_note")).toBe(opened + 1);
  });
});

describe("sheets and dialogs", () => {
  const composer = () => document.querySelector(".composer-modal:not(.composer-modal-delete)");
  const deleteDialog = () => document.querySelector(".composer-modal-delete");

  async function openComposer() {
    await click("Notes");
    await click("Note");
    expect(composer()).not.toBeNull();
  }

  test("showing the panel closes the composer and lands on today", async () => {
    await startApp();
    await openComposer();
    await showPanel();
    expect(composer()).toBeNull();
    expect(headerTitle()).toBe("Saturday, April 18");
  });

  test.each([
    ["a note", "Delete Plan"],
    ["a folder", "Delete folder projects"],
  ])("showing the panel closes the delete dialog of %s", async (_kind, deleteButton) => {
    notebook.writeNote("plan", "the plan");
    notebook.writeNote("projects/idea", "an idea");
    await startApp();
    await click("Notes");
    await click(deleteButton);
    expect(deleteDialog()).not.toBeNull();
    await showPanel();
    expect(deleteDialog()).toBeNull();
    expect(count("delete_note") + count("delete_library_folder")).toBe(0);
  });

  test("showing the panel leaves rename mode without renaming", async () => {
    notebook.writeNote("plan", "the plan");
    await startApp();
    await openLibraryNote("Plan");
    fireEvent.doubleClick(document.querySelector(".header-title")!);
    fireEvent.change(document.querySelector(".header-title-input")!, { target: { value: "Renamed" } });
    await showPanel();
    expect(document.querySelector(".header-title-input")).toBeNull();
    expect(count("rename_library_note")).toBe(0);

    // Renaming again starts from the title, not from the text left behind.
    await openLibraryNote("Plan");
    fireEvent.doubleClick(document.querySelector(".header-title")!);
    expect((document.querySelector(".header-title-input") as HTMLInputElement).value).toBe("Plan");
  });

  test("Escape closes the composer first, then the library steps back", async () => {
    await startApp();
    await openComposer();
    await pressEscape();
    expect(composer()).toBeNull();
    expect(headerTitle()).toBe("Notes");
    await pressEscape();
    expect(headerTitle()).toBe("Saturday, April 18");
    expect(count("hide_main_window")).toBe(0);
  });

  test("Escape cancels a delete dialog but not a delete that is running", async () => {
    notebook.writeNote("plan", "the plan");
    await startApp();
    await click("Notes");
    await click("Delete Plan");
    await pressEscape();
    expect(deleteDialog()).toBeNull();
    expect(headerTitle()).toBe("Notes");

    await click("Delete Plan");
    fake.hold("delete_note");
    fireEvent.click(within(deleteDialog() as HTMLElement).getByRole("button", { name: "Delete note" }));
    await advance();
    await pressEscape();
    expect(deleteDialog()).not.toBeNull();
    expect(headerTitle()).toBe("Notes");
    await act(async () => {
      fake.unhold("delete_note").releaseAll();
    });
    await advance();
    expect(deleteDialog()).toBeNull();
  });

  test("Escape in the rename field gives up renaming and nothing more", async () => {
    notebook.writeNote("plan", "the plan");
    await startApp();
    await openLibraryNote("Plan");
    fireEvent.doubleClick(document.querySelector(".header-title")!);
    const field = document.querySelector(".header-title-input") as HTMLInputElement;
    field.focus();
    await pressEscape();
    expect(document.querySelector(".header-title-input")).toBeNull();
    expect(headerTitle()).toBe("Plan");
    expect(count("rename_library_note")).toBe(0);
  });
});

describe("Escape", () => {
  test("steps back from settings to the library note it came from, then hides", async () => {
    notebook.writeNote("plan", "the plan");
    await startApp();
    await openLibraryNote("Plan");
    await click("Open settings");
    expect(document.querySelector(".settings-view")).not.toBeNull();

    await pressEscape();
    expect(headerTitle()).toBe("Plan");
    expect(editorText()).toBe("the plan");
    await pressEscape();
    expect(headerTitle()).toBe("Notes");
    await pressEscape();
    expect(headerTitle()).toBe("Saturday, April 18");
    expect(count("hide_main_window")).toBe(0);
    await pressEscape();
    expect(count("hide_main_window")).toBe(1);
  });

  test.each([["shiftKey"], ["metaKey"], ["ctrlKey"], ["altKey"]])("with %s held does nothing", async (modifier) => {
    await startApp();
    await click("Open settings");
    await pressEscape({ [modifier]: true });
    expect(headerTitle()).toBe("Settings");
    expect(count("hide_main_window")).toBe(0);
  });

  test("while the recorder listens only ends the recording", async () => {
    await startApp();
    await click("Open settings");
    fireEvent.click(button("Record"));
    await pressEscape();
    expect(headerTitle()).toBe("Settings");
    expect(button("Record")).toBeTruthy();
    await pressEscape();
    expect(headerTitle()).toBe("Saturday, April 18");
  });
});

describe("choosing the notebook folder", () => {
  test("from settings it opens today's note of the new notebook with an empty history", async () => {
    notebook.writeNote("plan", "the plan");
    await startApp();
    await openLibraryNote("Plan");
    await click("Open settings");
    fake.folderDialogAnswer = "/other";
    await click("Choose folder");

    expect(fake.folderDialogCalls).toEqual([{ title: "Choose your kelpa notebook folder", defaultPath: NOTEBOOK }]);
    expect(fake.callsOf("set_panel_auto_hide").map((c) => c.args.enabled)).toEqual([false, true]);
    expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!).notebookPath).toBe("/other");
    expect(headerTitle()).toBe("Saturday, April 18");
    expect(fake.callsOf("open_daily_note").at(-1)?.args).toMatchObject({ folderPath: "/other", dateKey: TODAY });

    await pressEscape();
    expect(count("hide_main_window")).toBe(1);
  });

  test("cancelled from the onboarding it changes nothing and switches auto-hide back on", async () => {
    await startApp({});
    await click("Choose notebook folder");
    expect(fake.callsOf("set_panel_auto_hide").map((c) => c.args.enabled)).toEqual([false, true]);
    expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!).notebookPath).toBeNull();
    expect(document.querySelector(".onboarding-state")).not.toBeNull();
  });

  test("without a notebook, Open settings changes the title and keeps the onboarding", async () => {
    await startApp({});
    await click("Open settings");
    expect(headerTitle()).toBe("Settings");
    expect(document.querySelector(".onboarding-state")).not.toBeNull();
    expect(document.querySelector(".settings-view")).toBeNull();
  });
});

describe("the shortcut", () => {
  test("a recorded combination is stored, registered, and its refusal shown under the recorder", async () => {
    fake.on("sync_global_shortcut", (args) => {
      if (args.shortcut === "CommandOrControl+Alt+K") throw "Unable to register hotkey: Control+Alt+K is already grabbed";
      return `Active: ${args.shortcut}`;
    });
    await startApp();
    await click("Open settings");
    expect(document.querySelector(".field-status")?.textContent).toBe("Active: CmdOrControl+Shift+M");

    fireEvent.click(button("Record"));
    fireEvent.keyDown(document.body, { key: "k", code: "KeyK", ctrlKey: true, altKey: true });
    await advance();
    expect(fake.callsOf("sync_global_shortcut").at(-1)?.args).toEqual({ shortcut: "CommandOrControl+Alt+K" });
    expect(document.querySelector(".field-status")?.textContent).toBe(
      "That shortcut is already taken by your desktop or another app. Try a different combo.",
    );
    expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!).shortcut).toBe("CommandOrControl+Alt+K");
  });
});

describe("the theme", () => {
  test("a system theme follows the desktop at once; a chosen one does not", async () => {
    const listeners = new Set<(event: { matches: boolean }) => void>();
    const query = {
      matches: false,
      addEventListener: (_: string, listener: (event: { matches: boolean }) => void) => listeners.add(listener),
      removeEventListener: (_: string, listener: (event: { matches: boolean }) => void) => listeners.delete(listener),
    };
    const original = window.matchMedia;
    window.matchMedia = (() => query) as unknown as typeof window.matchMedia;
    try {
      await startApp();
      const shell = () => document.querySelector(".app-shell")!.className;
      expect(shell()).toBe("app-shell theme-light");
      act(() => listeners.forEach((listener) => listener({ matches: true })));
      expect(shell()).toBe("app-shell theme-dark");

      await click("Open settings");
      fireEvent.click(button("Light"));
      expect(shell()).toBe("app-shell theme-light");
    } finally {
      window.matchMedia = original;
    }
  });
});
