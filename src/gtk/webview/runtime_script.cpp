#include "gtk/webview/runtime_script.hpp"

namespace kelpa::gtk {

// Messages to the native side are plain objects {kind, ...}; arguments and
// answers cross as JSON text, which is parsed on the other side, because
// structured script values are slow to convert. Large byte buffers take a
// POST to the page's own scheme instead.
std::string_view page_runtime_script() {
  static constexpr std::string_view kScript = R"JS(
(() => {
  "use strict";
  if (window.__kelpa || window.top !== window) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kelpa;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const ORIGIN = "kelpa://localhost";
  const ASSET_PREFIX = "kelpa-asset://localhost/";
  const EXTERNAL = new Set(["http:", "https:", "mailto:", "tel:"]);

  const asError = (failure) =>
    failure instanceof Error ? new Error(failure.message) : new Error(String(failure));

  async function send(message) {
    try {
      return await post(message);
    } catch (failure) {
      throw asError(failure);
    }
  }

  const parse = (text) => (typeof text === "string" && text !== "" ? JSON.parse(text) : null);

  const listeners = new Map();
  const quitGuards = new Set();

  function report(failure) {
    if (typeof window.reportError === "function") window.reportError(failure);
    else setTimeout(() => { throw failure; });
  }

  function deliver(name, payload) {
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

  const runtime = {
    async invoke(command, args) {
      const answer = await send({ kind: "invoke", command: String(command), args: JSON.stringify(args ?? {}) });
      return parse(answer);
    },

    async invokeWithBytes(command, args, bytesKey, bytes) {
      const address = ORIGIN + "/__invoke/" + encodeURIComponent(String(command)) +
        "?args=" + encodeURIComponent(JSON.stringify(args ?? {})) +
        "&bytesKey=" + encodeURIComponent(String(bytesKey));
      let response;
      try {
        response = await fetch(address, {
          method: "POST",
          body: bytes,
          headers: { "Content-Type": "application/octet-stream" },
          cache: "no-store",
        });
      } catch (failure) {
        throw new Error("kelpa could not reach its native side: " + asError(failure).message);
      }
      const text = await response.text();
      if (!response.ok) throw new Error(text);
      return parse(text);
    },

    listen(event, handler) {
      const name = String(event);
      let handlers = listeners.get(name);
      if (!handlers) {
        handlers = new Set();
        listeners.set(name, handlers);
      }
      const entry = { handler };
      handlers.add(entry);
      if (handlers.size === 1) send({ kind: "listen", event: name }).catch(() => {});
      let subscribed = true;
      return () => {
        if (!subscribed) return;
        subscribed = false;
        handlers.delete(entry);
        if (handlers.size === 0 && listeners.get(name) === handlers) {
          listeners.delete(name);
          send({ kind: "unlisten", event: name }).catch(() => {});
        }
      };
    },

    async openFolderDialog(options) {
      const answer = await send({ kind: "folder-dialog", args: JSON.stringify(options ?? {}) });
      return parse(answer);
    },

    convertFileSrc(filePath) {
      return ASSET_PREFIX + encodeURIComponent(String(filePath));
    },

    beforeQuit(guard) {
      const entry = { guard };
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
  Object.defineProperty(window, "__kelpa", { value: runtime, enumerable: false, configurable: false, writable: false });

  // Links that ask for a new window, or are clicked with Control or Shift,
  // open in the desktop's default handler; the web view keeps its page.
  // Registered on window so that the page's own handlers run first and a
  // click they cancelled is left alone.
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const path = typeof event.composedPath === "function" ? event.composedPath() : [event.target];
    const anchor = path.find((node) => node instanceof HTMLAnchorElement && node.hasAttribute("href"));
    if (!anchor) return;
    let url;
    try {
      url = new URL(anchor.href, document.baseURI);
    } catch {
      return;
    }
    if (!EXTERNAL.has(url.protocol)) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    event.preventDefault();
    send({ kind: "open-url", url: url.href }).catch(report);
  });
})();
)JS";
  return kScript;
}

}  // namespace kelpa::gtk
