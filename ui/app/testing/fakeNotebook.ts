// A small notebook held in memory behind the fake bridge: daily notes and
// library notes answer as the native side would, saves are recorded.
import type { FakeKelpa } from "./fakeKelpa";
import type { NoteDocument, NoteSummary } from "../types";

export const NOTEBOOK = "/nb";

export class FakeNotebook {
  readonly files = new Map<string, string>();
  private clock = 1000;

  constructor(readonly fake: FakeKelpa) {
    fake
      .on("list_library_folders", () => [])
      .on("list_library_notes", () => this.librarySummaries())
      .on("open_daily_note", (args) => this.openDaily(String(args.dateKey)))
      .on("open_library_note", (args) => this.openLibrary(String(args.noteId)))
      .on("save_note", (args) => {
        this.files.set(String(args.filePath), String(args.content));
        return { persisted: true, updatedAtMs: ++this.clock };
      })
      .on("sync_global_shortcut", (args) => `Active: ${String(args.shortcut)}`);
  }

  dailyPath(dateKey: string): string {
    return `${NOTEBOOK}/daily/${dateKey}.md`;
  }

  libraryPath(id: string): string {
    return `${NOTEBOOK}/notes/${id}.md`;
  }

  private librarySummaries(): NoteSummary[] {
    const prefix = `${NOTEBOOK}/notes/`;
    return [...this.files.keys()]
      .filter((path) => path.startsWith(prefix))
      .sort()
      .map((filePath) => {
        const id = filePath.slice(prefix.length, -3);
        const slash = id.lastIndexOf("/");
        return {
          id,
          title: id.slice(slash + 1),
          filePath,
          relativePath: `${id}.md`,
          directory: slash >= 0 ? id.slice(0, slash) : "",
          updatedAtMs: this.clock,
        };
      });
  }

  private openDaily(dateKey: string): NoteDocument {
    const filePath = this.dailyPath(dateKey);
    if (!this.files.has(filePath)) this.files.set(filePath, "");
    return {
      id: dateKey,
      title: dateKey.replaceAll("-", " "),
      filePath,
      relativePath: `${dateKey}.md`,
      directory: "daily",
      kind: "daily",
      content: this.files.get(filePath)!,
      updatedAtMs: this.clock,
    };
  }

  private openLibrary(id: string): NoteDocument {
    const summary = this.librarySummaries().find((entry) => entry.id === id);
    if (!summary) throw `Couldn't read the note: No such file or directory (os error 2)`;
    return { ...summary, kind: "library", content: this.files.get(summary.filePath)! };
  }
}
