// An in-memory notebook behind the fake bridge, for tests of the library
// flows: notes and folders under notes/, with the storage commands acting on
// them as the native side does (names from titles, unique on collision,
// folders created with their parents, a save writing the file even when it
// is gone, as an atomic write does).
import type { FolderSummary, NoteDocument, NoteSummary } from "../types";
import type { FakeKelpa } from "./fakeKelpa";

interface StoredNote {
  content: string;
  updatedAtMs: number;
}

export const NOTEBOOK = "/home/u/notebook";

const titleFromStem = (stem: string) => stem.replace(/-/g, " ").replace(/^./, (c) => c.toUpperCase());
const slugOf = (title: string) => title.trim().toLowerCase().replace(/\s+/g, "-");
const parentOf = (path: string) => (path.includes("/") ? path.slice(0, path.lastIndexOf("/")) : "");
const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

export class FakeLibrary {
  readonly notes = new Map<string, StoredNote>();
  readonly folders = new Set<string>();
  private clock = 1_700_000_000_000;

  constructor(notes: Record<string, string> = {}, folders: string[] = []) {
    for (const folder of folders) this.addFolder(folder);
    for (const [id, content] of Object.entries(notes)) this.writeNote(id, content);
  }

  addFolder(path: string): void {
    const segments = path.split("/").filter(Boolean);
    segments.forEach((_, i) => this.folders.add(segments.slice(0, i + 1).join("/")));
  }

  writeNote(id: string, content: string): void {
    if (parentOf(id)) this.addFolder(parentOf(id));
    this.notes.set(id, { content, updatedAtMs: ++this.clock });
  }

  filePathOf(id: string): string {
    return `${NOTEBOOK}/notes/${id}.md`;
  }

  summary(id: string): NoteSummary {
    return {
      id,
      title: titleFromStem(nameOf(id)),
      filePath: this.filePathOf(id),
      relativePath: `${id}.md`,
      directory: parentOf(id),
      updatedAtMs: this.notes.get(id)!.updatedAtMs,
    };
  }

  document(id: string): NoteDocument {
    const { content } = this.notes.get(id)!;
    const { title, filePath, relativePath, directory, updatedAtMs } = this.summary(id);
    return { id, title, filePath, relativePath, directory, kind: "library", content, updatedAtMs };
  }

  contentOf(id: string): string | undefined {
    return this.notes.get(id)?.content;
  }

  private idOfFile(filePath: string): string | null {
    const prefix = `${NOTEBOOK}/notes/`;
    return filePath.startsWith(prefix) && filePath.endsWith(".md") ? filePath.slice(prefix.length, -3) : null;
  }

  private uniqueId(directory: string, title: string): string {
    const base = slugOf(title) || "untitled";
    const join = (stem: string) => (directory ? `${directory}/${stem}` : stem);
    let id = join(base);
    for (let n = 2; this.notes.has(id); n++) id = join(`${base}-${n}`);
    return id;
  }

  install(fake: FakeKelpa): this {
    fake
      .on("list_library_notes", () => [...this.notes.keys()].map((id) => this.summary(id)))
      .on("list_library_folders", () =>
        [...this.folders].map(
          (path): FolderSummary => ({
            id: path,
            name: nameOf(path),
            relativePath: path,
            directory: parentOf(path),
            updatedAtMs: this.clock,
          }),
        ),
      )
      .on("open_library_note", ({ noteId }) => {
        if (!this.notes.has(String(noteId))) throw "Couldn't read the note: No such file or directory (os error 2)";
        return this.document(String(noteId));
      })
      .on("open_daily_note", ({ dateKey }) => ({
        id: dateKey,
        title: String(dateKey).replace(/-/g, " "),
        filePath: `${NOTEBOOK}/daily/${dateKey}.md`,
        relativePath: `${dateKey}.md`,
        directory: "daily",
        kind: "daily",
        content: "",
        updatedAtMs: this.clock,
      }))
      .on("create_library_note", ({ title, directory }) => {
        const id = this.uniqueId(typeof directory === "string" ? directory : "", String(title));
        this.writeNote(id, "");
        return this.document(id);
      })
      .on("create_library_folder", ({ directory }) => {
        this.addFolder(String(directory));
        return null;
      })
      .on("rename_library_note", ({ noteId, title }) => {
        const from = String(noteId);
        const stored = this.notes.get(from)!;
        const to = this.uniqueId(parentOf(from), String(title));
        this.notes.delete(from);
        this.notes.set(to, stored);
        return this.document(to);
      })
      .on("save_note", ({ filePath, content }) => {
        const id = this.idOfFile(String(filePath));
        if (id !== null) this.writeNote(id, String(content));
        return { persisted: true, updatedAtMs: this.clock };
      })
      .on("delete_note", ({ filePath }) => {
        const id = this.idOfFile(String(filePath));
        if (id === null || !this.notes.delete(id)) throw "Couldn't delete the note: No such file or directory (os error 2)";
        return null;
      })
      .on("delete_library_folder", ({ directory }) => {
        const path = String(directory);
        const inside = (p: string) => p === path || p.startsWith(`${path}/`);
        for (const folder of [...this.folders]) if (inside(folder)) this.folders.delete(folder);
        for (const id of [...this.notes.keys()]) if (inside(id)) this.notes.delete(id);
        return null;
      })
      .on("sync_global_shortcut", () => "")
      .on("set_panel_auto_hide", () => null);
    return this;
  }
}
