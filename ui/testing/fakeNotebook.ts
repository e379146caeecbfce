// The page's tests run against this in-memory stand-in for the native half:
// `FakeKelpa` is the runtime (it records every call, answers from
// per-command handlers, can hold answers back until a test releases them, and
// fires native events); `FakeNotebook` is a notebook behind it that answers the
// storage commands as the native side does; `noteAt` and `folderAt` build the
// listing records a notebook would return.
//
// Every call is held to the page's contract (bridge/contract.ts, itself
// compared with the native half's): a command the native half lacks, or an
// argument key it does not read, is a break the test fails on.
import { COMMANDS, isCommandName, type CommandName } from "../bridge/contract";
import type { FolderDialogOptions, KelpaRuntime } from "../bridge/kelpaRuntime";
import type { FolderSummary, NoteDocument, NoteSummary } from "../bridge/types";
import { ASSET_PREFIX } from "../bridge/addresses";

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
  bytes?: Uint8Array;
}

export type CommandHandler = (args: Record<string, unknown>, bytes?: Uint8Array) => unknown;

const contractBreaks: string[] = [];

// The breaks of the contract seen since the last call; the test setup fails a
// test that leaves any.
export function takeContractBreaks(): string[] {
  return contractBreaks.splice(0);
}

// Whether the call keeps to the contract; a break is noted for the test to fail on.
function keepsContract(command: string, keys: string[]): command is CommandName {
  if (!isCommandName(command)) {
    contractBreaks.push(`the page called "${command}", which is no native command`);
    return false;
  }
  const known: readonly string[] = COMMANDS[command];
  const stray = keys.filter((key) => !known.includes(key));
  if (stray.length > 0) {
    contractBreaks.push(`the page sent "${command}" the keys ${stray.join(", ")}, which it does not read`);
  }
  return true;
}

// A test that answers, holds or counts a command the native half lacks would
// pass for the wrong reason: it stops at once.
function knownCommand(command: string): CommandName {
  if (!isCommandName(command)) throw new Error(`"${command}" is no native command (see bridge/contract.ts)`);
  return command;
}

interface HeldCall {
  call: RecordedCall;
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

export class FakeKelpa implements KelpaRuntime {
  readonly calls: RecordedCall[] = [];
  readonly handlers = new Map<string, CommandHandler>();
  readonly held: HeldCall[] = [];
  readonly heldCommands = new Set<string>();
  readonly listeners = new Map<string, Set<(payload: unknown) => void>>();
  readonly quitGuards = new Set<{ guard: () => Promise<void> | void }>();
  folderDialogAnswer: string | null = null;
  folderDialogCalls: FolderDialogOptions[] = [];

  // A handler returns the answer or throws the rejection (a string, as the
  // native side rejects, or an Error).
  on(command: string, handler: CommandHandler): this {
    this.handlers.set(knownCommand(command), handler);
    return this;
  }

  // Answers of this command wait until `release` is called.
  hold(command: string): this {
    this.heldCommands.add(knownCommand(command));
    return this;
  }

  unhold(command: string): this {
    this.heldCommands.delete(knownCommand(command));
    return this;
  }

  // Answers the oldest held call of the command (or of any command).
  release(command?: string): RecordedCall {
    if (command !== undefined) knownCommand(command);
    const index = this.held.findIndex((h) => command === undefined || h.call.command === command);
    if (index < 0) throw new Error(`no held call${command ? ` of ${command}` : ""}`);
    const [entry] = this.held.splice(index, 1);
    this.answer(entry);
    return entry.call;
  }

  releaseAll(): void {
    while (this.held.length > 0) this.release();
  }

  callsOf(command: string): RecordedCall[] {
    knownCommand(command);
    return this.calls.filter((c) => c.command === command);
  }

  commandNames(): string[] {
    return this.calls.map((c) => c.command);
  }

  invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    if (!keepsContract(command, Object.keys(args ?? {}))) return this.unknownCommand(command);
    return this.record({ command, args: { ...args } });
  }

  invokeWithBytes(
    command: string,
    args: Record<string, unknown>,
    bytesKey: string,
    bytes: Uint8Array,
  ): Promise<unknown> {
    if (!keepsContract(command, [...Object.keys(args ?? {}), bytesKey])) return this.unknownCommand(command);
    return this.record({ command, args: { ...args, [`${bytesKey}Length`]: bytes.length }, bytes });
  }

  listen(event: string, handler: (payload: unknown) => void): () => void {
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    set.add(handler);
    return () => set!.delete(handler);
  }

  emit(event: string, payload: unknown = null): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(payload);
  }

  beforeQuit(guard: () => Promise<void> | void): () => void {
    const entry = { guard };
    this.quitGuards.add(entry);
    return () => this.quitGuards.delete(entry);
  }

  // What the native side does when the user quits: resolves once every
  // guard has finished.
  async prepareToQuit(): Promise<void> {
    await Promise.allSettled([...this.quitGuards].map(async (entry) => entry.guard()));
  }

  openFolderDialog(options: FolderDialogOptions): Promise<string | null> {
    this.folderDialogCalls.push(options);
    return Promise.resolve(this.folderDialogAnswer);
  }

  convertFileSrc(filePath: string): string {
    // Readable in test expectations; the real runtime escapes every slash.
    return `${ASSET_PREFIX}${encodeURI(filePath.replace(/^\//, ""))}`;
  }

  // As the native half answers a name it does not have.
  private unknownCommand(command: string): Promise<unknown> {
    return Promise.reject(new Error(`kelpa has no command named ${JSON.stringify(command)}.`));
  }

  private record(call: RecordedCall): Promise<unknown> {
    this.calls.push(call);
    return new Promise((resolve, reject) => {
      const entry = { call, resolve, reject };
      if (this.heldCommands.has(call.command)) this.held.push(entry);
      else this.answer(entry);
    });
  }

  private answer({ call, resolve, reject }: HeldCall): void {
    const handler = this.handlers.get(call.command);
    if (!handler) {
      resolve(null);
      return;
    }
    try {
      resolve(handler(call.args, call.bytes));
    } catch (failure) {
      reject(failure);
    }
  }
}

export function installFakeKelpa(): FakeKelpa {
  const fake = new FakeKelpa();
  window.__kelpa = fake;
  return fake;
}

export function removeFakeKelpa(): void {
  delete window.__kelpa;
}

export const NOTEBOOK = "/home/u/notebook";

const parentOf = (path: string) => (path.includes("/") ? path.slice(0, path.lastIndexOf("/")) : "");
const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);
// The title a note's file name gives when the note names none itself.
const titleFromStem = (stem: string) => stem.replace(/-/g, " ").replace(/^./, (c) => c.toUpperCase());
const slugOf = (title: string) => title.trim().toLowerCase().replace(/\s+/g, "-");

// A note record as the native listing returns it, built from its id (its
// path under notes/ without ".md").
export function noteAt(relativeId: string, updatedAtMs = 1_000, title?: string): NoteSummary {
  return {
    id: relativeId,
    title: title ?? titleFromStem(nameOf(relativeId)),
    filePath: `${NOTEBOOK}/notes/${relativeId}.md`,
    relativePath: `${relativeId}.md`,
    directory: parentOf(relativeId),
    updatedAtMs,
  };
}

export function folderAt(relativePath: string, updatedAtMs = 1_000): FolderSummary {
  return {
    id: relativePath,
    name: nameOf(relativePath),
    relativePath,
    directory: parentOf(relativePath),
    updatedAtMs,
  };
}

interface StoredNote {
  content: string;
  updatedAtMs: number;
}

export interface NotebookContents {
  // Library notes by id, with their text.
  notes?: Record<string, string>;
  // Folders under notes/; a note's folders exist without being listed here.
  folders?: string[];
}

// The notebook at NOTEBOOK: daily notes under daily/, library notes and
// folders under notes/. Storage commands act on it as the native side does:
// names come from titles and are made unique on collision, folders are
// created with their parents, a save writes the file even when it is gone (as
// an atomic write does), and reading a missing note fails with the native
// text.
export class FakeNotebook {
  readonly notes = new Map<string, StoredNote>();
  readonly folders = new Set<string>();
  // The text of each daily note by date key; opening a day creates it empty.
  readonly daily = new Map<string, string>();
  private readonly dailyVersions = new Map<string, number>();
  private clock = 1_700_000_000_000;

  constructor({ notes = {}, folders = [] }: NotebookContents = {}) {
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

  writeDaily(dateKey: string, content: string): void {
    this.daily.set(dateKey, content);
    this.dailyVersions.set(dateKey, ++this.clock);
  }

  contentOf(id: string): string | undefined {
    return this.notes.get(id)?.content;
  }

  dailyPath(dateKey: string): string {
    return `${NOTEBOOK}/daily/${dateKey}.md`;
  }

  filePathOf(id: string): string {
    return `${NOTEBOOK}/notes/${id}.md`;
  }

  summary(id: string): NoteSummary {
    return noteAt(id, this.notes.get(id)!.updatedAtMs);
  }

  document(id: string): NoteDocument {
    const { title, filePath, relativePath, directory, updatedAtMs } = this.summary(id);
    const { content } = this.notes.get(id)!;
    return { id, title, filePath, relativePath, directory, kind: "library", content, updatedAtMs, version: String(updatedAtMs) };
  }

  // A file's version, as the native side reports it: it changes with every
  // write; the empty text for a missing file.
  versionOf(filePath: string): string {
    const id = this.idOfFile(filePath);
    if (id !== null) return this.notes.has(id) ? String(this.notes.get(id)!.updatedAtMs) : "";
    const dateKey = this.dateKeyOfFile(filePath);
    if (dateKey !== null && this.daily.has(dateKey)) return `${this.dailyVersions.get(dateKey) ?? 0}`;
    return "";
  }

  private idOfFile(filePath: string): string | null {
    const prefix = `${NOTEBOOK}/notes/`;
    return filePath.startsWith(prefix) && filePath.endsWith(".md") ? filePath.slice(prefix.length, -3) : null;
  }

  private dateKeyOfFile(filePath: string): string | null {
    const prefix = `${NOTEBOOK}/daily/`;
    return filePath.startsWith(prefix) && filePath.endsWith(".md") ? filePath.slice(prefix.length, -3) : null;
  }

  private uniqueId(directory: string, title: string): string {
    const base = slugOf(title) || "untitled";
    const join = (stem: string) => (directory ? `${directory}/${stem}` : stem);
    let id = join(base);
    for (let n = 2; this.notes.has(id); n++) id = join(`${base}-${n}`);
    return id;
  }

  // The day's record, its empty file created when missing, as the native
  // side opens a day.
  openDaily(dateKey: string): NoteDocument {
    if (!this.daily.has(dateKey)) this.daily.set(dateKey, "");
    return {
      id: dateKey,
      title: dateKey.replaceAll("-", " "),
      filePath: this.dailyPath(dateKey),
      relativePath: `${dateKey}.md`,
      directory: "daily",
      kind: "daily",
      content: this.daily.get(dateKey)!,
      updatedAtMs: this.clock,
      version: this.versionOf(this.dailyPath(dateKey)),
    };
  }

  install(fake: FakeKelpa): this {
    fake
      // Whole records: the grouped listing carries them as they are.
      .on("list_library_notes_grouped", () => ({
        folders: [],
        notes: [...this.notes.keys()].sort().map((id) => this.summary(id)),
      }))
      .on("list_library_folders", () => [...this.folders].map((path) => folderAt(path, this.clock)))
      .on("open_library_note", ({ noteId }) => {
        if (!this.notes.has(String(noteId))) throw "Couldn't read the note: No such file or directory (os error 2)";
        return this.document(String(noteId));
      })
      .on("open_daily_note", ({ dateKey }) => this.openDaily(String(dateKey)))
      // The native rule in short: its own block after a blank line.
      .on("append_daily_note", ({ dateKey, text }) => {
        const key = String(dateKey);
        const before = this.openDaily(key).content;
        this.writeDaily(key, before.trim() === "" ? `${String(text)}\n` : `${before.replace(/\n*$/, "\n\n")}${String(text)}\n`);
        return this.openDaily(key);
      })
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
      .on("save_note", ({ filePath, content, baseVersion, refuseIfChanged }) => {
        const path = String(filePath);
        const id = this.idOfFile(path);
        const dateKey = this.dateKeyOfFile(path);
        const current = this.versionOf(path);
        if (typeof baseVersion === "string" && current !== "" && baseVersion !== current) {
          if (refuseIfChanged === true) return { persisted: false, updatedAtMs: this.clock, version: current, refused: true };
          // Changed elsewhere since: the note keeps that text, this one goes to a copy.
          const copyId = this.uniqueId("", `${id ?? dateKey ?? "note"}-conflict`);
          this.writeNote(copyId, String(content));
          return { persisted: false, updatedAtMs: this.clock, version: current, conflictPath: this.filePathOf(copyId) };
        }
        if (id !== null) this.writeNote(id, String(content));
        else if (dateKey !== null) this.writeDaily(dateKey, String(content));
        else ++this.clock;
        return { persisted: true, updatedAtMs: this.clock, version: this.versionOf(path), conflictPath: "" };
      })
      .on("watch_note", ({ filePath }) => this.versionOf(String(filePath)))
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
      .on("sync_global_shortcut", ({ shortcut }) => `Active: ${String(shortcut)}`)
      .on("set_panel_auto_hide", () => null);
    return this;
  }
}
