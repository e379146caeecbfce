// Quitting waits until the text on show is on disk: an edit still inside its
// pause is written at once, and an edit whose save failed is tried once more.
// Keys typed just before the quit may still be on their way (the engine hands
// the page one key at a time, while the quit request comes at once), so it
// writes again until the editor has been quiet for a moment.
import type { Autosave } from "./autosave";

// How long the editor must stay quiet before quitting goes on, and how many
// times a quit writes at most: a save that keeps failing is not retried for
// ever.
export const QUIT_QUIET_MS = 100;
export const QUIT_ROUNDS = 10;

export async function writeBeforeQuit(autosave: Autosave): Promise<void> {
  for (let round = 0; round < QUIT_ROUNDS; round++) {
    autosave.evaluate();
    autosave.flush();
    await autosave.settled();
    await new Promise((resolve) => window.setTimeout(resolve, QUIT_QUIET_MS));
    if (!autosave.hasScheduled()) return;
  }
}
