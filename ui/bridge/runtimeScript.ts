// The runtime the native shell injects into the page before any page script
// runs: it builds `window.__kelpa` (see kelpaRuntime.ts) on top of the
// WebKit message handler "kelpa". It is built on its own into dist/runtime.js
// as a classic script (runtimeMain.ts), so it must not depend on anything the
// page's bundle sets up.
//
// Commands are POSTs to the page's own scheme, arguments and answers as JSON
// text (a large byte argument as the raw body). Events, links and the folder
// dialog are script messages: plain objects {kind, ...} whose arguments and
// answers cross as JSON text, because structured script values are slow to
// convert.
import { ASSET_PREFIX, EXTERNAL_SCHEMES, ORIGIN } from "./addresses";
import { COMMAND_ROUTE_PREFIX } from "./contract";
import type { FolderDialogOptions, KelpaRuntime } from "./kelpaRuntime";

// WebKit's script message handler: postMessage resolves with the native
// reply, or rejects with the native error text.
export interface KelpaChannel {
  postMessage(message: RuntimeMessage): Promise<unknown>;
}

export type RuntimeMessage =
  | { kind: "listen"; event: string }
  | { kind: "unlisten"; event: string }
  | { kind: "folder-dialog"; args: string }
  | { kind: "open-url"; url: string };

// What the native side reaches on the runtime besides the page's interface:
// event delivery and the quit handshake.
export interface InstalledRuntime extends KelpaRuntime {
  __deliver(event: string, payload: unknown): void;
  __prepareToQuit(): Promise<true>;
}

// The parts of the window the runtime uses. The shipped script installs on
// `window` itself; tests hand in a stand-in.
export interface RuntimeHost {
  __kelpa?: KelpaRuntime;
  top: unknown;
  webkit?: { messageHandlers?: { kelpa?: KelpaChannel } };
  reportError?: (failure: unknown) => void;
  setTimeout: (handler: () => void) => unknown;
  fetch: typeof fetch;
  document: { baseURI: string };
  HTMLAnchorElement: typeof HTMLAnchorElement;
  addEventListener(type: "click", listener: (event: MouseEvent) => void): void;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { kelpa?: KelpaChannel } };
  }
}

interface ListenerEntry {
  handler: (payload: unknown) => void;
}

interface QuitGuardEntry {
  guard: () => Promise<void> | void;
}

export function installKelpaRuntime(host: RuntimeHost): void {
  // Once per page, and only in the top frame: a frame must not get a way to
  // the native side.
  if (host.__kelpa || host.top !== host) return;
  const channel = host.webkit && host.webkit.messageHandlers && host.webkit.messageHandlers.kelpa;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  // Taken now, so nothing the page does later can stand in for it.
  const fetchFromNative = host.fetch.bind(host);
  const external = new Set(EXTERNAL_SCHEMES);

  // The page sees one kind of rejection: an Error made here, whose message
  // is the native text unchanged.
  const asError = (failure: unknown): Error =>
    failure instanceof Error ? new Error(failure.message) : new Error(String(failure));

  async function send(message: RuntimeMessage): Promise<unknown> {
    try {
      return await post(message);
    } catch (failure) {
      throw asError(failure);
    }
  }

  const parse = (text: unknown): unknown => (typeof text === "string" && text !== "" ? JSON.parse(text) : null);

  // Commands are POSTs to the page's own scheme: the native side answers
  // each whenever its work is done (file-system commands run off the main
  // loop), and the answer arrives as plain text.
  async function postCommand(command: string, body: BodyInit, type: string, query = ""): Promise<unknown> {
    const address = ORIGIN + COMMAND_ROUTE_PREFIX + encodeURIComponent(String(command)) + query;
    let response: Response;
    try {
      response = await fetchFromNative(address, {
        method: "POST",
        body,
        headers: { "Content-Type": type },
        cache: "no-store",
      });
    } catch (failure) {
      throw new Error("kelpa could not reach its native side: " + asError(failure).message);
    }
    const text = await response.text();
    if (!response.ok) throw new Error(text);
    return parse(text);
  }

  const listeners = new Map<string, Set<ListenerEntry>>();
  const quitGuards = new Set<QuitGuardEntry>();

  // A failing handler is reported, as an uncaught error would be, without
  // keeping the event from the other handlers.
  function report(failure: unknown): void {
    if (typeof host.reportError === "function") host.reportError(failure);
    else
      host.setTimeout(() => {
        throw failure;
      });
  }

  function deliver(name: string, payload: unknown): void {
    const handlers = listeners.get(name);
    if (!handlers) return;
    for (const entry of Array.from(handlers)) {
      try {
        entry.handler(payload);
      } catch (failure) {
        report(failure);
      }
    }
  }

  const runtime: KelpaRuntime = {
    invoke(command: string, args: Record<string, unknown>) {
      return postCommand(command, JSON.stringify(args ?? {}), "application/json");
    },

    invokeWithBytes(command: string, args: Record<string, unknown>, bytesKey: string, bytes: Uint8Array) {
      const query =
        "?args=" + encodeURIComponent(JSON.stringify(args ?? {})) + "&bytesKey=" + encodeURIComponent(String(bytesKey));
      return postCommand(command, bytes as BodyInit, "application/octet-stream", query);
    },

    // The native side is asked for an event when its first handler arrives
    // and told to stop when the last one leaves; it holds events sent before
    // the first subscriber and delivers them then.
    listen(event: string, handler: (payload: unknown) => void) {
      const name = String(event);
      let handlers = listeners.get(name);
      if (!handlers) {
        handlers = new Set();
        listeners.set(name, handlers);
      }
      const subscribedTo = handlers;
      const entry: ListenerEntry = { handler };
      subscribedTo.add(entry);
      if (subscribedTo.size === 1) send({ kind: "listen", event: name }).catch(() => {});
      let subscribed = true;
      return () => {
        if (!subscribed) return;
        subscribed = false;
        subscribedTo.delete(entry);
        if (subscribedTo.size === 0 && listeners.get(name) === subscribedTo) {
          listeners.delete(name);
          send({ kind: "unlisten", event: name }).catch(() => {});
        }
      };
    },

    async openFolderDialog(options: FolderDialogOptions) {
      const answer = await send({ kind: "folder-dialog", args: JSON.stringify(options ?? {}) });
      return parse(answer) as string | null;
    },

    convertFileSrc(filePath: string) {
      return ASSET_PREFIX + encodeURIComponent(String(filePath));
    },

    beforeQuit(guard: () => Promise<void> | void) {
      const entry: QuitGuardEntry = { guard };
      quitGuards.add(entry);
      return () => quitGuards.delete(entry);
    },
  };
  Object.defineProperty(runtime, "__deliver", { value: deliver });
  // Called by the native side when the user quits; it ends the app once this
  // settles. A guard that fails does not hold the others up.
  Object.defineProperty(runtime, "__prepareToQuit", {
    value: async () => {
      await Promise.allSettled(Array.from(quitGuards, async (entry) => entry.guard()));
      return true;
    },
  });
  Object.freeze(runtime);
  Object.defineProperty(host, "__kelpa", { value: runtime, enumerable: false, configurable: false, writable: false });

  // Links that ask for a new window, or are clicked with Control or Shift,
  // open in the desktop's default handler; the web view keeps its page.
  // Registered on window so that the page's own handlers run first and a
  // click they cancelled is left alone.
  host.addEventListener("click", (event: MouseEvent) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const path: unknown[] = typeof event.composedPath === "function" ? event.composedPath() : [event.target];
    const anchor = path.find(
      (node): node is HTMLAnchorElement => node instanceof host.HTMLAnchorElement && node.hasAttribute("href"),
    );
    if (!anchor) return;
    let url: URL;
    try {
      url = new URL(anchor.href, host.document.baseURI);
    } catch {
      return;
    }
    if (!external.has(url.protocol)) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    event.preventDefault();
    send({ kind: "open-url", url: url.href }).catch(report);
  });
}
