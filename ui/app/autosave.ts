// Carries each edit to disk: a save runs AUTOSAVE_DELAY_MS after the last
// edit, a scheduled save is carried out at once before any load, and loads
// can wait for every save already sent.
import { saveNote } from "../bridge/commands";
import { messageOf } from "../bridge/messages";
import type { NoteDocument, SaveNoteResult } from "../bridge/types";

export const AUTOSAVE_DELAY_MS = 320;

export interface AutosaveView {
  activeNote(): NoteDocument | null;
  editorContent(): string;
  isLoading(): boolean;
  // The editor's newest edit when it is not yet written as Markdown (else
  // null): it is then scheduled unwritten, and written when its save is due.
  editorSnapshot?(): (() => string) | null;
}

export interface AutosaveOutcome {
  onSaved(filePath: string, text: string, result: SaveNoteResult): void;
  onFailed(message: string): void;
}

interface ScheduledSave {
  filePath: string;
  text: () => string;
  timer: ReturnType<typeof setTimeout>;
}

export class Autosave {
  private scheduled: ScheduledSave | null = null;
  private readonly inFlight = new Set<Promise<void>>();
  // The newest text sent for each file, and the texts whose newest save
  // failed: a note left after a failed save must not lose the edit when it
  // is opened again.
  private readonly latestSent = new Map<string, string>();
  private readonly unsaved = new Map<string, string>();

  constructor(
    private readonly view: AutosaveView,
    private readonly outcome: AutosaveOutcome,
  ) {}

  // Tests the save condition against the current state; called whenever the
  // active note, the editor text or the loading flag changes.
  evaluate(): void {
    const note = this.view.activeNote();
    if (this.view.isLoading() || !note) return;
    const snapshot = this.view.editorSnapshot?.();
    if (snapshot) {
      // Whether the edit went back to what is on disk is known only once it
      // is written: that is tested when the save is due (`due`).
      this.schedule(note.filePath, snapshot);
      return;
    }
    const text = this.view.editorContent();
    if (text === note.content) {
      // Edited back to what is on disk: a pending save of an in-between text
      // for this note would only write something the editor no longer shows.
      if (this.scheduled?.filePath === note.filePath) this.cancel();
      return;
    }
    this.schedule(note.filePath, () => text);
  }

  private schedule(filePath: string, text: () => string): void {
    this.cancel();
    const timer = setTimeout(() => {
      if (this.scheduled?.timer !== timer) return;
      this.scheduled = null;
      this.due(filePath, text());
    }, AUTOSAVE_DELAY_MS);
    this.scheduled = { filePath, text, timer };
  }

  cancel(): void {
    if (this.scheduled) clearTimeout(this.scheduled.timer);
    this.scheduled = null;
  }

  // Carries out a scheduled save now, for the file and text it was
  // scheduled with. A scheduled save is never dropped.
  flush(): void {
    const pending = this.scheduled;
    if (!pending) return;
    this.cancel();
    this.due(pending.filePath, pending.text());
  }

  // A scheduled save whose time has come: sent, unless it would write what
  // the file already holds and no save of another text is on its way (a
  // text edited back to what is on disk).
  private due(filePath: string, text: string): void {
    const note = this.view.activeNote();
    const latest = this.latestSent.get(filePath);
    const onDisk = note?.filePath === filePath && note.content === text;
    if (onDisk && (latest === undefined || latest === text) && !this.unsaved.has(filePath)) return;
    this.send(filePath, text);
  }

  // Resolves once every save sent so far has answered, successfully or not.
  settled(): Promise<void> {
    return Promise.all([...this.inFlight]).then(() => undefined);
  }

  // The text of the file's newest save when that save failed, else undefined.
  unsavedText(filePath: string): string | undefined {
    return this.unsaved.get(filePath);
  }

  hasScheduled(): boolean {
    return this.scheduled !== null;
  }

  dispose(): void {
    this.cancel();
  }

  private send(filePath: string, text: string): void {
    this.latestSent.set(filePath, text);
    const isNewest = () => this.latestSent.get(filePath) === text;
    const request: Promise<void> = saveNote(filePath, text).then(
      (result) => {
        if (isNewest()) this.unsaved.delete(filePath);
        this.outcome.onSaved(filePath, text, result);
      },
      (failure) => {
        if (isNewest()) this.unsaved.set(filePath, text);
        this.outcome.onFailed(messageOf(failure));
      },
    );
    const tracked = request.finally(() => this.inFlight.delete(tracked));
    this.inFlight.add(tracked);
  }
}
