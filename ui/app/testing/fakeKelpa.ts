// An in-memory stand-in for the native bridge, for page tests. It records
// every call, answers from per-command handlers, can hold answers back until a
// test releases them, and lets a test fire native events.
import type { FolderDialogOptions, KelpaRuntime } from "../kelpaRuntime";

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
  bytes?: Uint8Array;
}

export type CommandHandler = (args: Record<string, unknown>, bytes?: Uint8Array) => unknown;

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
    this.handlers.set(command, handler);
    return this;
  }

  // Answers of this command wait until `release` is called.
  hold(command: string): this {
    this.heldCommands.add(command);
    return this;
  }

  unhold(command: string): this {
    this.heldCommands.delete(command);
    return this;
  }

  // Answers the oldest held call of the command (or of any command).
  release(command?: string): RecordedCall {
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
    return this.calls.filter((c) => c.command === command);
  }

  commandNames(): string[] {
    return this.calls.map((c) => c.command);
  }

  invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    return this.record({ command, args: { ...args } });
  }

  invokeWithBytes(
    command: string,
    args: Record<string, unknown>,
    bytesKey: string,
    bytes: Uint8Array,
  ): Promise<unknown> {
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
    return `kelpa-asset://localhost${encodeURI(filePath)}`;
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
