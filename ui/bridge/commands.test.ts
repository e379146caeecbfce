import * as commands from "./commands";
import { PANEL_OPENED_EVENT } from "./contract";
import { kelpaRuntime } from "./kelpaRuntime";
import { installFakeKelpa, removeFakeKelpa, takeContractBreaks, type FakeKelpa } from "../testing/fakeNotebook";

let fake: FakeKelpa;
beforeEach(() => {
  fake = installFakeKelpa();
  fake.on("list_library_notes_grouped", () => ({ folders: [], notes: [] }));
});
afterEach(removeFakeKelpa);

test.each([
  ["openDailyNote", () => commands.openDailyNote("/nb", "2026-04-18"), "open_daily_note", { folderPath: "/nb", dateKey: "2026-04-18" }],
  ["listLibraryNotes", () => commands.listLibraryNotes("/nb"), "list_library_notes_grouped", { folderPath: "/nb" }],
  ["listLibraryFolders", () => commands.listLibraryFolders("/nb"), "list_library_folders", { folderPath: "/nb" }],
  ["openLibraryNote", () => commands.openLibraryNote("/nb", "projects/plan"), "open_library_note", { folderPath: "/nb", noteId: "projects/plan" }],
  ["createLibraryNote without a folder", () => commands.createLibraryNote("/nb", "Plan"), "create_library_note", { folderPath: "/nb", title: "Plan" }],
  ["createLibraryNote in a folder", () => commands.createLibraryNote("/nb", "", "projects"), "create_library_note", { folderPath: "/nb", title: "", directory: "projects" }],
  ["createLibraryNote at the top", () => commands.createLibraryNote("/nb", "", ""), "create_library_note", { folderPath: "/nb", title: "", directory: "" }],
  ["createLibraryFolder", () => commands.createLibraryFolder("/nb", "a/b"), "create_library_folder", { folderPath: "/nb", directory: "a/b" }],
  ["renameLibraryNote", () => commands.renameLibraryNote("/nb", "plan", "Plan B"), "rename_library_note", { folderPath: "/nb", noteId: "plan", title: "Plan B" }],
  ["deleteLibraryFolder", () => commands.deleteLibraryFolder("/nb", "a"), "delete_library_folder", { folderPath: "/nb", directory: "a" }],
  ["saveNote", () => commands.saveNote("/nb/daily/x.md", "# hi"), "save_note", { filePath: "/nb/daily/x.md", content: "# hi" }],
  ["deleteNote", () => commands.deleteNote("/nb/notes/a.md"), "delete_note", { filePath: "/nb/notes/a.md" }],
  ["hideMainWindow", () => commands.hideMainWindow(), "hide_main_window", {}],
  ["syncGlobalShortcut", () => commands.syncGlobalShortcut("CmdOrControl+Shift+M"), "sync_global_shortcut", { shortcut: "CmdOrControl+Shift+M" }],
  ["setPanelAutoHide", () => commands.setPanelAutoHide(false), "set_panel_auto_hide", { enabled: false }],
  ["listSystemFonts", () => commands.listSystemFonts(), "list_system_fonts", {}],
  ["searchLibraryNotes", () => commands.searchLibraryNotes("/nb", "plan b"), "search_library_notes", { folderPath: "/nb", query: "plan b" }],
  ["searchNotes", () => commands.searchNotes("/nb", "plan b"), "search_notes", { folderPath: "/nb", query: "plan b" }],
  ["appendDailyNote", () => commands.appendDailyNote("/nb", "2026-12-15", "- [ ] a"), "append_daily_note", { folderPath: "/nb", dateKey: "2026-12-15", text: "- [ ] a" }],
  ["answerAppend", () => commands.answerAppend("7", null), "answer_append", { requestId: "7", message: null }],
  ["saveNote over a version", () => commands.saveNote("/nb/a.md", "x", "12:3:4"), "save_note", { filePath: "/nb/a.md", content: "x", baseVersion: "12:3:4" }],
  ["watchNote", () => commands.watchNote("/nb/a.md"), "watch_note", { filePath: "/nb/a.md" }],
  ["saveClipboardImage", () => commands.saveClipboardImage("/nb/a.md"), "save_clipboard_image", { noteFilePath: "/nb/a.md" }],
  ["openNoteInDefaultApp", () => commands.openNoteInDefaultApp("/nb/a.md"), "open_note_in_default_app", { filePath: "/nb/a.md" }],
  ["revealNoteInFileManager", () => commands.revealNoteInFileManager("/nb/a.md"), "reveal_note_in_finder", { filePath: "/nb/a.md" }],
  ["getLaunchAtLogin", () => commands.getLaunchAtLogin(), "get_launch_at_login", {}],
  ["setLaunchAtLogin", () => commands.setLaunchAtLogin(true), "set_launch_at_login", { enabled: true }],
] as const)("%s sends its command with exact argument keys", async (_name, call, command, args) => {
  // The fake also holds the call to the contract, which is compared with the
  // native half's (contract.test.ts).
  await call();
  expect(fake.calls).toEqual([{ command, args }]);
});

test.each([
  ["a command the native half lacks", () => kelpaRuntime().invoke("open_note", {}), ['the page called "open_note", which is no native command']],
  [
    "a key the command does not read",
    () => kelpaRuntime().invoke("save_note", { filePath: "/a.md", text: "x" }),
    ['the page sent "save_note" the keys text, which it does not read'],
  ],
  [
    "a byte key the command does not read",
    () => kelpaRuntime().invokeWithBytes("save_pasted_image", { noteFilePath: "/a.md" }, "data", new Uint8Array([1])),
    ['the page sent "save_pasted_image" the keys data, which it does not read'],
  ],
])("the fake runtime notes a call outside the contract: %s", async (_case, call, breaks) => {
  await call().catch(() => {});
  expect(takeContractBreaks()).toEqual(breaks);
});

test.each([
  ["answered", (f: FakeKelpa) => f.on("open_note", () => null)],
  ["held", (f: FakeKelpa) => f.hold("open_note")],
  ["counted", (f: FakeKelpa) => f.callsOf("open_note")],
])("a test that names a command the native half lacks stops at once (%s)", (_case, use) => {
  expect(() => use(fake)).toThrow('"open_note" is no native command');
});

test("a command the native half lacks is refused with its text", async () => {
  await expect(kelpaRuntime().invoke("open_note", {})).rejects.toThrow('kelpa has no command named "open_note".');
  takeContractBreaks();
});

test("savePastedImage sends the bytes as a body, not as a JSON array", async () => {
  fake.on("save_pasted_image", () => ({ filePath: "/nb/a.assets/p.png", markdownPath: "./a.assets/p.png" }));
  const bytes = new Uint8Array([137, 80, 78, 71]);
  const result = await commands.savePastedImage("/nb/a.md", bytes, "image/png");
  expect(result).toEqual({ filePath: "/nb/a.assets/p.png", markdownPath: "./a.assets/p.png" });
  const [call] = fake.calls;
  expect(call.command).toBe("save_pasted_image");
  expect(call.args).toEqual({ noteFilePath: "/nb/a.md", mimeType: "image/png", bytesLength: 4 });
  expect(Array.from(call.bytes!)).toEqual([137, 80, 78, 71]);
});

test.each([
  ["a plain string", "Couldn't read the note: Permission denied (os error 13)"],
  ["an Error", new Error("Choose a notebook folder before opening notes.")],
])("a command rejection arrives unchanged (%s)", async (_kind, failure) => {
  fake.on("save_note", () => {
    throw failure;
  });
  await expect(commands.saveNote("/x.md", "")).rejects.toBe(failure);
});

test("a missing bridge rejects instead of throwing", async () => {
  removeFakeKelpa();
  const pending = commands.listLibraryNotes("/nb");
  await expect(pending).rejects.toThrow("kelpa's native bridge is not available.");
});

test("listenEvent delivers each event and stops after unsubscribing", async () => {
  const handler = vi.fn();
  const unlisten = await commands.listenEvent(PANEL_OPENED_EVENT, handler);
  fake.emit(PANEL_OPENED_EVENT);
  fake.emit(PANEL_OPENED_EVENT);
  unlisten();
  fake.emit(PANEL_OPENED_EVENT);
  expect(handler).toHaveBeenCalledTimes(2);
});

test.each([
  [{ directory: true, multiple: false, title: "Pick" } as const, "/home/u/nb", { title: "Pick" }, "/home/u/nb"],
  [{ directory: true, multiple: false, title: "Pick", defaultPath: "/home/u" } as const, null, { title: "Pick", defaultPath: "/home/u" }, null],
])("openFolderDialog passes title and start folder", async (options, answer, sent, expected) => {
  fake.folderDialogAnswer = answer;
  await expect(commands.openFolderDialog(options)).resolves.toBe(expected);
  expect(fake.folderDialogCalls).toEqual([sent]);
});

test("convertFileSrc goes through the shell", () => {
  expect(commands.convertFileSrc("/home/u/a b.png")).toBe("kelpa-asset://localhost/home/u/a%20b.png");
});

describe("answers to calls sent early", () => {
  afterEach(() => vi.useRealTimers());

  test("the first identical call takes the early answer; later and different calls ask again", async () => {
    let reads = 0;
    fake.on("open_daily_note", ({ dateKey }) => ({ id: dateKey, read: ++reads }));
    commands.sendEarly(() => void commands.openDailyNote("/nb", "2026-12-16"));
    expect(fake.calls).toHaveLength(1);

    await expect(commands.openDailyNote("/nb", "2026-12-15")).resolves.toEqual({ id: "2026-12-15", read: 2 });
    await expect(commands.openDailyNote("/nb", "2026-12-16")).resolves.toEqual({ id: "2026-12-16", read: 1 });
    await expect(commands.openDailyNote("/nb", "2026-12-16")).resolves.toEqual({ id: "2026-12-16", read: 3 });
    expect(fake.calls).toHaveLength(3);
  });

  test("an early answer not taken in time is dropped, and its failure is the later caller's to see", async () => {
    vi.useFakeTimers();
    fake.on("sync_global_shortcut", () => {
      throw "That shortcut is taken.";
    });
    commands.sendEarly(() => void commands.syncGlobalShortcut("Ctrl+M").catch(() => {}));
    await expect(commands.syncGlobalShortcut("Ctrl+M")).rejects.toBe("That shortcut is taken.");

    commands.sendEarly(() => void commands.syncGlobalShortcut("Ctrl+M").catch(() => {}));
    vi.advanceTimersByTime(3000);
    fake.on("sync_global_shortcut", () => "Active: Ctrl+M");
    await expect(commands.syncGlobalShortcut("Ctrl+M")).resolves.toBe("Active: Ctrl+M");
    expect(fake.commandNames()).toEqual(["sync_global_shortcut", "sync_global_shortcut", "sync_global_shortcut"]);
  });
});
