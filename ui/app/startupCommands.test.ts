import { installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../testing/fakeNotebook";
import { todayKey } from "../shared/dates";
import { SETTINGS_STORAGE_KEY } from "./settingsStorage";
import { sendStartupCommands } from "./startupCommands";

let fake: FakeKelpa;
beforeEach(() => {
  fake = installFakeKelpa();
  fake.on("list_library_notes_grouped", () => ({ folders: [], notes: [] }));
});
afterEach(() => {
  removeFakeKelpa();
  localStorage.clear();
});

test.each([
  [
    "with a notebook: the shortcut, both listings and today's note as the App opens it",
    { notebookPath: "/nb", shortcut: "CmdOrControl+Shift+K", dayTemplateNoteId: "templates/day", carryTasksToToday: false },
    [
      { command: "sync_global_shortcut", args: { shortcut: "CmdOrControl+Shift+K" } },
      { command: "list_library_folders", args: { folderPath: "/nb" } },
      { command: "list_library_notes_grouped", args: { folderPath: "/nb" } },
      {
        command: "open_daily_note",
        args: { folderPath: "/nb", dateKey: todayKey(), templatePath: "templates/day", carryTasks: false },
      },
    ],
  ],
  ["without one: the shortcut alone", {}, [{ command: "sync_global_shortcut", args: { shortcut: "CmdOrControl+Shift+M" } }]],
])("%s", (_case, stored, expected) => {
  localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(stored));
  sendStartupCommands();
  expect(fake.calls.map(({ command, args }) => ({ command, args }))).toEqual(expected);
});
