// Carries each edit to disk: a save runs AUTOSAVE_DELAY_MS after the last
// edit, a scheduled save is carried out at once before any load, and loads
// can wait for every save already sent. A save that finds the note changed
// by another program merges the two texts and saves the result; only texts
// that cannot be joined go to a conflict copy.
import { saveNote } from "../../bridge/commands";
import { messageOf } from "../../bridge/messages";
import type { NoteDocument, SaveNoteResult } from "../../bridge/types";
import { mergeTexts } from "./threeWayMerge";

// Another program may change the note again between reading it and saving
// the merge; after this many rounds the text goes to a copy instead.
const MERGE_ROUNDS = 3;

export const AUTOSAVE_DELAY_MS = 320;

export interface AutosaveView {
  activeNote(): NoteDocument | null;
  editorContent(): string;
  isLoading(): boolean;
  // The editor's newest edit when it is not yet written as Markdown (else
  // null): it is then scheduled unwritten, and written when its save is due.
  editorSnapshot?(): (() => string) | null;
  // The file as it is on disk now, or null when it cannot be read; without
  // it a changed note keeps the other program's text and the edit goes to a
  // copy.
  readDisk?(filePath: string): Promise<NoteDocument | null>;
}

export interface AutosaveOutcome {
  onSaved(filePath: string, text: string, result: SaveNoteResult): void;
  onFailed(message: string): void;
  // Another program had changed the note: it keeps that program's text, and
  // `text` is in the copy at result.conflictPath.
  onConflict?(filePath: string, text: string, result: SaveNoteResult): void;
  // The note had changed: `merged` (`sent` joined with the other program's
  // text) was saved instead, and reported to onSaved. `sentVersion` is the
  // version `sent` was based on.
  onMerged?(filePath: string, sent: string, merged: string, sentVersion: string | undefined): void;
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
  // The version of each file as kelpa last read or wrote it. A save states
  // it, so a file changed elsewhere since is never replaced. Saves of a file
  // with a version run one after another: each states the version the one
  // before it wrote.
  private readonly baseVersions = new Map<string, string>();
  // The text of each file at its base version: what a merge starts from.
  private readonly baseTexts = new Map<string, string>();
  // The newest save of each file that merged: what was sent, what was
  // written instead and the version the sent text was based on. A save
  // sent before that answer came holds the sent text's edits, not the
  // other program's.
  private readonly lastMerge = new Map<string, { sent: string; written: string; sentVersion: string }>();
  private readonly lastRequest = new Map<string, Promise<unknown>>();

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
      // for this note would only write something the editor no longer shows,
      // and a failed one has nothing left to bring back.
      if (this.scheduled?.filePath === note.filePath) this.cancel();
      this.unsaved.delete(note.filePath);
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
    this.sendInBackground(filePath, text);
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

  // True while a save is waiting for its pause or for its answer.
  isBusy(): boolean {
    return this.scheduled !== null || this.isSending();
  }

  // True while a save is waiting for its answer.
  isSending(): boolean {
    return this.inFlight.size > 0;
  }

  // True while kelpa knows the version of the file it last read or wrote:
  // a file it has not deleted.
  knows(filePath: string): boolean {
    return this.baseVersions.has(filePath);
  }

  // The note was read from disk: later saves are based on this version.
  noteRead(note: NoteDocument): void {
    if (note.version === undefined) return;
    this.baseVersions.set(note.filePath, note.version);
    this.baseTexts.set(note.filePath, note.content);
  }

  // Writes `text`, based on `staleVersion` which the note no longer has, to
  // a conflict copy beside it, in order with the file's saves.
  keepInCopy(filePath: string, text: string, staleVersion: string | undefined): Promise<SaveNoteResult> {
    const run = () => saveNote(filePath, text, staleVersion ?? "");
    const previous = this.lastRequest.get(filePath);
    const request = previous ? previous.then(run, run) : run();
    this.track(filePath, request);
    return request;
  }

  // The file is gone (deleted by kelpa): nothing about it is kept, so a note
  // made later under the same path starts clean.
  forget(filePath: string): void {
    if (this.scheduled?.filePath === filePath) this.cancel();
    this.unsaved.delete(filePath);
    this.latestSent.delete(filePath);
    this.baseVersions.delete(filePath);
    this.baseTexts.delete(filePath);
    this.lastMerge.delete(filePath);
  }

  // A folder is gone: the same for every file below it.
  forgetWhere(isGone: (filePath: string) => boolean): void {
    const paths = new Set([...this.unsaved.keys(), ...this.latestSent.keys(), ...this.baseVersions.keys()]);
    for (const path of paths) if (isGone(path)) this.forget(path);
  }

  // The note moved (renamed by kelpa): what is kept about it moves along.
  moved(fromPath: string, to: NoteDocument): void {
    const text = this.unsaved.get(fromPath);
    this.forget(fromPath);
    if (text !== undefined) this.unsaved.set(to.filePath, text);
    this.noteRead(to);
  }

  // Saves now, in order with the file's other saves, with the same outcome
  // handling as an autosave; resolves with the answer or rejects.
  saveNow(filePath: string, text: string): Promise<SaveNoteResult> {
    return this.send(filePath, text);
  }

  dispose(): void {
    this.cancel();
  }

  // The outcome handlers report a failure; nothing else waits for it.
  private sendInBackground(filePath: string, text: string): void {
    this.send(filePath, text).catch(() => undefined);
  }

  // Saves `text` over its base version. When another program changed the
  // note since, `text` is merged with the disk's text and the merge saved
  // over the version found; texts that cannot be joined are saved as
  // before, which keeps `text` in a conflict copy.
  // `after` is the text of the file's save sent just before this one.
  private async saveMerging(
    filePath: string,
    text: string,
    after: string | undefined,
  ): Promise<{ result: SaveNoteResult; written: string; basedOn: string | undefined }> {
    let sentVersion = this.baseVersions.get(filePath);
    let baseText = this.baseTexts.get(filePath);
    const readDisk = this.view.readDisk;
    if (sentVersion === undefined || baseText === undefined || !readDisk) {
      return { result: await saveNote(filePath, text, sentVersion), written: text, basedOn: sentVersion };
    }
    let written = text;
    const merge = this.lastMerge.get(filePath);
    if (merge && after === merge.sent) {
      // Sent on top of a save that merged: this text still lacks the other
      // program's edit.
      const joined = mergeTexts(merge.sent, text, merge.written);
      if (joined.kind === "conflict") {
        return { result: await saveNote(filePath, text, merge.sentVersion), written: text, basedOn: merge.sentVersion };
      }
      written = joined.text;
      sentVersion = merge.sentVersion;
    }
    let version = this.baseVersions.get(filePath)!;
    for (let round = 0; round < MERGE_ROUNDS; round++) {
      const result = await saveNote(filePath, written, version, true);
      if (!result.refused) return { result, written, basedOn: sentVersion };
      const disk = await readDisk(filePath);
      if (!disk || disk.version === undefined) break;
      const merged = mergeTexts(baseText, written, disk.content);
      if (merged.kind === "conflict") break;
      baseText = disk.content;
      version = disk.version;
      written = merged.text;
    }
    return { result: await saveNote(filePath, text, sentVersion), written: text, basedOn: sentVersion };
  }

  private noteMerge(filePath: string, sent: string, written: string, sentVersion: string | undefined): void {
    if (written === sent || sentVersion === undefined) this.lastMerge.delete(filePath);
    else this.lastMerge.set(filePath, { sent, written, sentVersion });
  }

  private send(filePath: string, text: string): Promise<SaveNoteResult> {
    const after = this.lastRequest.has(filePath) ? this.latestSent.get(filePath) : undefined;
    this.latestSent.set(filePath, text);
    const isNewest = () => this.latestSent.get(filePath) === text;
    const run = () => this.saveMerging(filePath, text, after);
    const previous = this.baseVersions.has(filePath) ? this.lastRequest.get(filePath) : undefined;
    const answer = previous ? previous.then(run, run) : run();
    const request: Promise<SaveNoteResult> = answer.then(
      ({ result, written, basedOn }) => {
        if (result.conflictPath) {
          // The text is safe in its copy; the note keeps the other program's
          // text, and the base stays until the page has read that text.
          if (isNewest()) this.unsaved.delete(filePath);
          this.outcome.onConflict?.(filePath, text, result);
          return result;
        }
        if (result.version !== undefined && this.baseVersions.has(filePath)) {
          this.baseVersions.set(filePath, result.version);
          this.baseTexts.set(filePath, written);
          this.noteMerge(filePath, text, written, basedOn);
        }
        if (isNewest()) this.unsaved.delete(filePath);
        this.outcome.onSaved(filePath, written, result);
        if (written !== text) this.outcome.onMerged?.(filePath, text, written, basedOn);
        return result;
      },
      (failure) => {
        if (isNewest()) this.unsaved.set(filePath, text);
        this.outcome.onFailed(messageOf(failure));
        throw failure;
      },
    );
    this.track(filePath, request);
    return request;
  }

  // Counts the request among the saves on their way, and the file's later
  // saves wait for it.
  private track(filePath: string, request: Promise<unknown>): void {
    const tracked: Promise<void> = request.then(
      () => undefined,
      () => undefined,
    );
    const settledTracked = tracked.finally(() => {
      this.inFlight.delete(settledTracked);
      if (this.lastRequest.get(filePath) === settledTracked) this.lastRequest.delete(filePath);
    });
    this.inFlight.add(settledTracked);
    this.lastRequest.set(filePath, settledTracked);
  }
}
