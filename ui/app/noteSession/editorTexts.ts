// What the editor holds, as the session knows it. The session hands the
// editor a new text (a load, another program's edit merged in) through
// React, which draws it a moment later; keys that arrive meanwhile are made
// on the text the editor still shows. The editor reports each edit with the
// revision of the last text it took in, so an edit made before it took in
// the newest text is known as such, with the text it was made on.

export type ReportedText = string | (() => string);

export interface EditorBase {
  // The text the edit was made on.
  text: ReportedText;
  // The note that text belongs to (null: none).
  filePath: string | null;
}

const HANDED_KEPT = 8;

export class EditorTexts {
  private held: EditorBase & { revision: number } = { revision: 0, text: "", filePath: null };
  // Texts handed to the editor that it has not yet been seen to take in.
  // Only an edit shows that the editor took a text in, so a note opened and
  // left without typing never clears its own: the newest few are kept (the
  // editor draws each text within a render or two, so an edit names one of
  // them), and older ones let go, or every note opened stayed in memory.
  private readonly handed = new Map<number, EditorBase>();

  // The session handed the editor `text`, of the note at `filePath`, as
  // `revision`.
  handedOn(revision: number, text: string, filePath: string | null): void {
    this.handed.set(revision, { text, filePath });
    for (const older of this.handed.keys()) {
      if (this.handed.size <= HANDED_KEPT) break;
      this.handed.delete(older);
    }
  }

  // How many texts are held (for tests).
  get handedCount(): number {
    return this.handed.size;
  }

  // The editor reports `text`, made on top of what it held with the text of
  // `revision` taken in. Answers what the edit was made on.
  reported(revision: number, text: ReportedText): EditorBase {
    let base: EditorBase = this.held;
    if (revision > this.held.revision) {
      base = this.handed.get(revision) ?? base;
      for (const handedRevision of this.handed.keys()) if (handedRevision <= revision) this.handed.delete(handedRevision);
    }
    this.held = { revision: Math.max(revision, this.held.revision), text, filePath: base.filePath };
    return base;
  }
}

export const textOfReport = (text: ReportedText): string => (typeof text === "string" ? text : text());
