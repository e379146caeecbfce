// The note on screen, as one object: which note it is, the editor's text,
// whether it is being read, and the page's error line. It carries edits to
// disk (the autosave), answers what a save brought back (a new time in the
// listing, a failure, a conflict), reads the note again when another
// program changed it, and writes what is on show before the app quits. The
// loader and the library flows change it only through its methods.
import { messageOf } from "../../bridge/messages";
import type { NoteDocument, SaveNoteResult } from "../../bridge/types";
import { Autosave } from "./autosave";
import { conflictMessage } from "./conflictMessage";
import { EditorTexts, type EditorBase, type ReportedText, textOfReport } from "./editorTexts";
import { liveNoteState } from "./liveNote";
import { mergeTexts } from "./threeWayMerge";
import { readAgainIfChanged } from "./outsideChanges";
import { writeBeforeQuit } from "./quitFlush";

// What the page renders of the session.
export interface ShownNote {
  note: NoteDocument | null;
  isLoading: boolean;
  errorMessage: string | null;
  // Grows each time the session puts a text into the editor, so the page
  // renders it; typing does not change it.
  textRevision: number;
  // Grows each time the note is read again because another program changed
  // it: the editor starts afresh, with an undo history of its own.
  diskRevision: number;
  // The newest text put into the editor is the text on show with another
  // program's edit merged in: it goes in keeping the caret and the scroll.
  keepsView: boolean;
}

export const NOTHING_SHOWN: ShownNote = {
  note: null,
  isLoading: false,
  errorMessage: null,
  textRevision: 0,
  diskRevision: 0,
  keepsView: false,
};

// What the session needs from the page around it.
export interface NoteSessionHost {
  // Hands a change of what is shown to React.
  show(change: (shown: ShownNote) => ShownNote): void;
  notebookPath(): string | null;
  // A save moved the note's time: the library's listing shows it.
  noteSaved(filePath: string, updatedAtMs: number): void;
}

export class NoteSession {
  private readonly live = liveNoteState();
  private readonly autosave: Autosave;
  // Counts the texts put into the editor (`textRevision`).
  private revision = 0;
  private readonly editorTexts = new EditorTexts();
  // A disk check waits for the saves on their way.
  private checkPending = false;

  constructor(private readonly host: NoteSessionHost) {
    this.autosave = new Autosave(
      {
        activeNote: () => this.live.activeNote,
        editorContent: () => this.live.editorContent,
        isLoading: () => this.live.isLoading,
        editorSnapshot: () => this.live.editorSnapshot(),
        readDisk: (filePath) => this.readDisk(filePath),
      },
      {
        onSaved: (filePath, text, result) => this.saved(filePath, text, result),
        onFailed: (message) => this.showError(message),
        onConflict: (filePath, text, result) => this.conflicted(filePath, text, result),
        onMerged: (filePath, sent, merged, sentVersion) => this.mergedOnSave(filePath, sent, merged, sentVersion),
      },
    );
  }

  // ---- What is on screen, this moment

  get note(): NoteDocument | null {
    return this.live.activeNote;
  }

  get isLoading(): boolean {
    return this.live.isLoading;
  }

  // The editor's text; reading it writes the newest edit's Markdown.
  get editorText(): string {
    return this.live.editorContent;
  }

  isOpen(filePath: string): boolean {
    return this.live.activeNote?.filePath === filePath;
  }

  // Bound, so the page can hand it on as a callback.
  readonly showError = (message: string | null): void => {
    this.host.show((shown) => (shown.errorMessage === message ? shown : { ...shown, errorMessage: message }));
  };

  private setNote(note: NoteDocument | null): void {
    this.live.activeNote = note;
    this.host.show((shown) => ({ ...shown, note }));
  }

  private setLoading(isLoading: boolean): void {
    this.live.isLoading = isLoading;
    this.host.show((shown) => ({ ...shown, isLoading }));
  }

  // The note the text belongs to is set first.
  private replaceText(text: string, { fromDisk = false, merged = false } = {}): void {
    this.live.editorContent = text;
    const revision = ++this.revision;
    this.editorTexts.handedOn(revision, text, this.live.activeNote?.filePath ?? null);
    this.host.show((shown) => ({
      ...shown,
      textRevision: revision,
      diskRevision: fromDisk ? shown.diskRevision + 1 : shown.diskRevision,
      keepsView: merged,
    }));
  }

  // ---- Edits

  // The editor reports an edit, made with the text of `takenRevision` the
  // last it took in; nothing re-renders and nothing is written until its
  // save is due. Bound, as the editor's callback.
  readonly edited = (text: ReportedText, takenRevision: number = this.revision): void => {
    const base = this.editorTexts.reported(takenRevision, text);
    if (takenRevision >= this.revision) {
      this.live.recordEdit(text);
      this.autosave.evaluate();
      return;
    }
    this.editedBehind(base, textOfReport(text));
  };

  // An edit made before the editor took in the text the session handed it
  // last (keys typed while another program's edit was on its way to the
  // screen): joined with that text, which the editor then takes in, so
  // neither the keys nor the other program's edit is lost.
  private editedBehind(base: EditorBase, typed: string): void {
    const note = this.live.activeNote;
    if (base.filePath !== (note?.filePath ?? null)) {
      // Typed into a note no longer on screen: it goes to that note, while
      // kelpa still has it.
      if (base.filePath && this.autosave.knows(base.filePath)) {
        this.autosave.saveNow(base.filePath, typed).catch(() => undefined);
      }
      return;
    }
    const joined = mergeTexts(textOfReport(base.text), typed, this.live.editorContent);
    if (joined.kind === "merged") {
      this.replaceText(joined.text, { merged: true });
      this.autosave.evaluate();
      return;
    }
    // The keys landed where the other program's edit did: the editor goes
    // back to the note's text, which is written first, and the typing is
    // kept in a copy beside it.
    if (!note) return;
    this.replaceText(this.live.editorContent, { merged: true });
    this.autosave.evaluate();
    this.autosave.flush();
    void this.autosave.keepInCopy(note.filePath, typed, undefined).then(
      (result) => this.showError(conflictMessage(this.host.notebookPath(), result.conflictPath ?? "")),
      () => undefined,
    );
  }

  // Tests the save condition again: after the note or the loading flag changed.
  evaluate(): void {
    this.autosave.evaluate();
  }

  // Writes every edit now and resolves once it is on disk (or failed): for
  // handing the note to another program.
  writeOut(): Promise<void> {
    this.autosave.evaluate();
    this.autosave.flush();
    return this.autosave.settled();
  }

  // A save still waiting for its pause is written now, not dropped: when
  // the page goes away.
  flush(): void {
    this.autosave.flush();
  }

  // After writeOut: true when the note's last save failed, so its edits
  // are not on disk.
  saveFailed(filePath: string): boolean {
    return this.autosave.unsavedText(filePath) !== undefined;
  }

  writeBeforeQuit(): Promise<void> {
    return writeBeforeQuit(this.autosave);
  }

  private saved(filePath: string, text: string, result: SaveNoteResult): void {
    const current = this.live.activeNote;
    if (current && current.filePath === filePath) {
      this.setNote({
        ...current,
        content: text,
        updatedAtMs: result.updatedAtMs,
        version: result.version ?? current.version,
      });
    }
    this.host.noteSaved(filePath, result.updatedAtMs);
    this.showError(null);
  }

  // ---- Opening the note the page's location names

  // A save still waiting for its pause is written now; the note is read
  // once `savesSettled` resolves, after every save already sent answered.
  loadStarted(): void {
    this.setLoading(true);
    this.showError(null);
    this.autosave.flush();
  }

  savesSettled(): Promise<void> {
    return this.autosave.settled();
  }

  loaded(note: NoteDocument | null): void {
    // An edit whose save failed comes back instead of the file's text; the
    // autosave then tries to write it again.
    const unsaved = note ? this.autosave.unsavedText(note.filePath) : undefined;
    if (note) this.autosave.noteRead(note);
    this.setNote(note);
    this.replaceText(unsaved ?? note?.content ?? "");
    this.setLoading(false);
  }

  loadFailed(failure: unknown): void {
    this.setNote(null);
    this.replaceText("");
    this.showError(messageOf(failure));
    this.setLoading(false);
  }

  // No notebook: no note, no text, nothing to say.
  cleared(): void {
    this.setNote(null);
    this.replaceText("");
    this.showError(null);
    this.setLoading(false);
  }

  // ---- What the library flows change

  // kelpa made this note: what was kept about an earlier file under its
  // path is gone, and later saves are based on this version. A save still
  // waiting for the previous note is written first.
  created(note: NoteDocument): void {
    this.autosave.flush();
    this.autosave.forget(note.filePath);
    this.autosave.noteRead(note);
  }

  // Puts a note kelpa just made on screen, without reading it first.
  showCreated(note: NoteDocument): void {
    this.setNote(note);
    this.replaceText(note.content);
  }

  // The note on screen is gone: nothing is shown in its place.
  close(): void {
    this.setNote(null);
    this.replaceText("");
  }

  // Edits wait (a rename or a delete of their note is on its way) ...
  holdSaves(): void {
    this.autosave.cancel();
  }

  // ... and are saved again once it has answered, if there is anything left.
  resumeSaves(): void {
    this.autosave.evaluate();
  }

  saveNow(filePath: string, text: string): Promise<SaveNoteResult> {
    return this.autosave.saveNow(filePath, text);
  }

  // kelpa deleted the file: nothing about it is kept, so a note made later
  // under the same path starts clean.
  forget(filePath: string): void {
    this.autosave.forget(filePath);
  }

  // The same for every file `isGone` names (a deleted folder's).
  forgetWhere(isGone: (filePath: string) => boolean): void {
    this.autosave.forgetWhere(isGone);
  }

  // kelpa renamed the note whose edits up to `textSent` were saved. What is
  // kept about it moves along; if it is still the note on screen, the
  // screen names it anew, keeping anything typed while the rename was on
  // its way (the autosave then writes it to the renamed file).
  renamed(fromPath: string, to: NoteDocument, textSent: string): void {
    this.autosave.moved(fromPath, to);
    if (!this.isOpen(fromPath)) return;
    this.setNote(to);
    if (this.live.editorContent === textSent) this.replaceText(to.content);
    else this.autosave.evaluate();
  }

  // ---- Other programs' changes

  // A note shows what is on disk: checked when the panel is shown and
  // whenever the native file watch reports a change. The other versions a
  // sync left beside it are read with it (a sync that leaves one rewrites
  // the note too). Unsaved edits are
  // merged with the other program's; edits that cannot be joined are left
  // to their save, which keeps them in a copy. A note whose save is on its
  // way is left to that save, which merges on its own.
  checkDisk(): void {
    void this.reload(false);
  }

  // Reads the note again even when its version is the one kelpa knows (its
  // other versions may have changed): after the user settled one. Edits are
  // written first (writeOut).
  refreshFromDisk(): void {
    void this.reload(true);
  }

  private hasUnsavedEdits(): boolean {
    const note = this.live.activeNote;
    return !note || this.live.editorContent !== note.content || this.autosave.isBusy();
  }

  // The note at the path as it is on disk now, when it is the one on
  // screen (the only one the page can name to read); else null.
  private async readDisk(filePath: string): Promise<NoteDocument | null> {
    const notebookPath = this.host.notebookPath();
    const note = this.live.activeNote;
    if (!notebookPath || note?.filePath !== filePath) return null;
    return readAgainIfChanged(notebookPath, note, true);
  }

  // `force`: after a conflict the editor's text is already kept in a copy.
  private async reload(force: boolean): Promise<void> {
    const notebookPath = this.host.notebookPath();
    const note = this.live.activeNote;
    if (!notebookPath || !note || this.live.isLoading) return;
    if (!force && this.autosave.isSending()) return this.checkAfterSaves();
    const fresh = await readAgainIfChanged(notebookPath, note, force);
    if (!fresh) return;
    const now = this.live.activeNote;
    if (this.live.isLoading || now?.filePath !== note.filePath) return;
    if (!force && this.autosave.isSending()) return this.checkAfterSaves();
    if (!force && this.hasUnsavedEdits() && fresh.content !== now.content) {
      this.mergeUnsaved(now, fresh);
      return;
    }
    this.autosave.noteRead(fresh);
    if (fresh.content === now.content && !force) {
      // Only the version moved (kelpa's own save, or the same text again).
      this.setNote({ ...now, version: fresh.version, updatedAtMs: fresh.updatedAtMs, otherVersions: fresh.otherVersions });
      return;
    }
    this.setNote(fresh);
    if (force) {
      // The editor's text is safe in a copy: a fresh document, a new
      // editor, so undo never mixes in the other program's text.
      this.replaceText(fresh.content, { fromDisk: true });
      return;
    }
    // Nothing was unsaved when the text was read, but keys may come before
    // it is drawn (or leave nothing in the Markdown yet, as a new empty
    // line does): the editor takes the other program's edit in as a change
    // of what it shows, keeping them, and the caret where it is.
    this.replaceText(fresh.content, { merged: true });
  }

  // A change reported while a save is on its way is left to that save when
  // the save finds it; one that lands just after the save wrote is read
  // once every save sent has answered.
  private checkAfterSaves(): void {
    if (this.checkPending) return;
    this.checkPending = true;
    void this.autosave.settled().then(() => {
      this.checkPending = false;
      this.checkDisk();
    });
  }

  // The editor's unsaved text joined with the other program's, based on
  // the text both came from; the merged text is then saved over the
  // version found.
  private mergeUnsaved(shownNote: NoteDocument, fresh: NoteDocument): void {
    const merged = mergeTexts(shownNote.content, this.live.editorContent, fresh.content);
    if (merged.kind === "conflict") return;
    this.autosave.cancel();
    this.autosave.noteRead(fresh);
    this.setNote(fresh);
    this.replaceText(merged.text, { merged: true });
    this.autosave.evaluate();
  }

  // A save found the note changed and wrote `merged` (the sent text with
  // the other program's) instead of `sent`. The editor shows it, with
  // anything typed since joined in. Typing that collides with the other
  // program's edit is kept in a copy, as any conflict is: it was based on
  // `sentVersion`, which the note no longer has.
  private mergedOnSave(filePath: string, sent: string, merged: string, sentVersion: string | undefined): void {
    if (!this.isOpen(filePath)) return;
    const typed = this.live.editorContent;
    const joined = typed === sent ? ({ kind: "merged", text: merged } as const) : mergeTexts(sent, typed, merged);
    this.replaceText(joined.kind === "merged" ? joined.text : merged, { merged: true });
    if (joined.kind === "conflict") {
      void this.autosave.keepInCopy(filePath, typed, sentVersion).then(
        (result) => this.showError(conflictMessage(this.host.notebookPath(), result.conflictPath ?? "")),
        () => undefined,
      );
    }
    this.autosave.evaluate();
  }

  private conflicted(filePath: string, text: string, result: SaveNoteResult): void {
    this.showError(conflictMessage(this.host.notebookPath(), result.conflictPath ?? ""));
    // Anything typed after that save goes out with its own save, which
    // keeps it in a copy as well; the note is read again after that.
    if (this.isOpen(filePath) && this.live.editorContent === text) void this.reload(true);
  }
}
