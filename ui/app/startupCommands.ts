// The calls the App makes as it starts, sent as soon as the page runs: the
// native side reads today's note and the listings while the App's code is
// still loading, and the App's own identical calls take these answers.
import { listLibraryFolders, listLibraryNotes, openDailyNote, sendEarly, syncGlobalShortcut } from "../bridge/commands";
import { todayKey } from "../shared/dates";
import { dayStartOf } from "./dayStart";
import { loadSettings } from "./settingsStorage";

// A failure is the App's to report when it makes the same call.
const quietly = (answer: Promise<unknown>) => void answer.catch(() => {});

export function sendStartupCommands(): void {
  const settings = loadSettings();
  sendEarly(() => {
    quietly(syncGlobalShortcut(settings.shortcut));
    const notebook = settings.notebookPath;
    if (!notebook) return;
    quietly(listLibraryFolders(notebook));
    quietly(listLibraryNotes(notebook));
    quietly(openDailyNote(notebook, todayKey(), dayStartOf(settings)));
  });
}
