// The native shell injects `window.__kelpa` into the page before any page
// script runs. It is the page's only way to reach the native half; the command
// client wraps it so no other code touches it directly.

export interface FolderDialogOptions {
  title?: string;
  defaultPath?: string;
}

export interface KelpaRuntime {
  // Runs a command of the command table. Resolves with the decoded JSON result;
  // rejects with an Error whose message is the native text, unchanged.
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  // The same for a command with one large byte argument: `bytes` travels as
  // the raw body of a request to the page's own scheme, never as a JS array.
  invokeWithBytes(
    command: string,
    args: Record<string, unknown>,
    bytesKey: string,
    bytes: Uint8Array,
  ): Promise<unknown>;
  // Subscribes to a native event; events sent before the first subscriber
  // are queued and delivered to it. Returns the function that unsubscribes.
  listen(event: string, handler: (payload: unknown) => void): () => void;
  // The folder picker: the chosen absolute path, or null when cancelled.
  openFolderDialog(options: FolderDialogOptions): Promise<string | null>;
  // Registers work the app waits for when the user quits (a few seconds at
  // most), such as a save still inside its pause. Returns the function that
  // takes it back.
  beforeQuit(guard: () => Promise<void> | void): () => void;
  // An address under the asset scheme through which the page can load a file
  // (only files under the user's home folder are served).
  convertFileSrc(filePath: string): string;
}

declare global {
  interface Window {
    __kelpa?: KelpaRuntime;
  }
}

export function kelpaRuntime(): KelpaRuntime {
  const runtime = window.__kelpa;
  if (!runtime) throw new Error("kelpa's native bridge is not available.");
  return runtime;
}
