// The runtime script on a stand-in window whose WebKit message handler records
// every message and answers as the native side would.
import { ORIGIN } from "./addresses";
import { COMMAND_ROUTE_PREFIX } from "./contract";
import { installKelpaRuntime, type InstalledRuntime, type RuntimeHost, type RuntimeMessage } from "./runtimeScript";

type Reply = (message: RuntimeMessage) => Promise<unknown>;

function makeHost(reply: Reply = () => Promise.resolve("")) {
  const posted: RuntimeMessage[] = [];
  const clickListeners: ((event: MouseEvent) => void)[] = [];
  const host = {
    top: null as unknown,
    webkit: {
      messageHandlers: {
        kelpa: {
          postMessage(message: RuntimeMessage) {
            posted.push(message);
            return reply(message);
          },
        },
      },
    },
    reportError: vi.fn(),
    setTimeout: (handler: () => void) => setTimeout(handler),
    fetch: vi.fn<typeof fetch>(),
    document,
    HTMLAnchorElement,
    addEventListener: (_type: "click", listener: (event: MouseEvent) => void) => clickListeners.push(listener),
  } as RuntimeHost & { fetch: ReturnType<typeof vi.fn<typeof fetch>>; reportError: ReturnType<typeof vi.fn> };
  host.top = host;
  return { host, posted, clickListeners };
}

function install(reply?: Reply) {
  const made = makeHost(reply);
  installKelpaRuntime(made.host);
  return { ...made, runtime: made.host.__kelpa as InstalledRuntime };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("installing", () => {
  test.each([
    ["no message handler", (host: RuntimeHost) => delete host.webkit],
    ["a frame, not the top window", (host: RuntimeHost) => (host.top = {})],
  ])("with %s there is no runtime", (_case, change) => {
    const { host, clickListeners } = makeHost();
    change(host);
    installKelpaRuntime(host);
    expect(host.__kelpa).toBeUndefined();
    expect(clickListeners).toEqual([]);
  });

  test("a second install keeps the first runtime and adds no second click handler", () => {
    const { host, clickListeners } = makeHost();
    installKelpaRuntime(host);
    const first = host.__kelpa;
    installKelpaRuntime(host);
    expect(host.__kelpa).toBe(first);
    expect(clickListeners).toHaveLength(1);
  });

  test("the runtime is frozen, cannot be replaced, and hides the native side's entry points", () => {
    const { host, runtime } = install();
    expect(Object.isFrozen(runtime)).toBe(true);
    expect(() => {
      (host as { __kelpa?: unknown }).__kelpa = {};
    }).toThrow(TypeError);
    expect(Object.keys(host)).not.toContain("__kelpa");
    expect(Object.keys(runtime)).not.toContain("__deliver");
    expect(typeof runtime.__deliver).toBe("function");
    expect(typeof runtime.__prepareToQuit).toBe("function");
  });
});

describe("commands", () => {
  // Answers the fetch as the native side does: 200 with JSON, else the text.
  function answering(status: number, body: string) {
    return () => Promise.resolve(new Response(body, { status }));
  }

  test("invoke POSTs the arguments as JSON text to the command's address and parses the answer", async () => {
    const { runtime, host, posted } = install();
    host.fetch.mockImplementation(answering(200, '{"persisted":true}'));
    await expect(runtime.invoke("save_note", { filePath: "/a b.md", content: "x" })).resolves.toEqual({ persisted: true });
    expect(host.fetch.mock.calls).toEqual([
      [
        `${ORIGIN}${COMMAND_ROUTE_PREFIX}save_note`,
        {
          method: "POST",
          body: '{"filePath":"/a b.md","content":"x"}',
          headers: { "Content-Type": "application/json" },
          cache: "no-store",
        },
      ],
    ]);
    expect(posted).toEqual([]);
  });

  test("an empty answer resolves as null and missing arguments travel as an empty object", async () => {
    const { runtime, host } = install();
    host.fetch.mockImplementation(answering(200, ""));
    await expect(runtime.invoke("hide_main_window", undefined as unknown as Record<string, unknown>)).resolves.toBeNull();
    expect(host.fetch.mock.calls[0][1]?.body).toBe("{}");
  });

  test.each([
    ["a refusal rejects with the answer's text", answering(422, "Couldn't save the note: disk full"), "Couldn't save the note: disk full"],
    [
      "an unreachable native side says so",
      () => Promise.reject(new TypeError("Load failed")),
      "kelpa could not reach its native side: Load failed",
    ],
  ])("%s", async (_case, answer, message) => {
    const { runtime, host } = install();
    host.fetch.mockImplementation(answer);
    const rejection = await runtime.invoke("save_note", {}).catch((error: unknown) => error);
    expect(rejection).toBeInstanceOf(Error);
    expect((rejection as Error).message).toBe(message);
  });

  test.each([
    ["a text", "The folder dialog is already open."],
    ["an Error", new Error("The folder dialog is already open.")],
  ])("a script message refused with %s rejects with a fresh Error carrying the native text", async (_case, failure) => {
    const { runtime } = install(() => Promise.reject(failure));
    const rejection = await runtime.openFolderDialog({}).catch((error: unknown) => error);
    expect(rejection).toBeInstanceOf(Error);
    expect(rejection).not.toBe(failure);
    expect((rejection as Error).message).toBe("The folder dialog is already open.");
  });

  test("the folder dialog posts its options as JSON text and answers the chosen path", async () => {
    const { runtime, posted } = install(() => Promise.resolve('"/home/u/nb"'));
    await expect(runtime.openFolderDialog({ title: "Choose", defaultPath: "/home/u" })).resolves.toBe("/home/u/nb");
    expect(posted).toEqual([{ kind: "folder-dialog", args: '{"title":"Choose","defaultPath":"/home/u"}' }]);
  });

  test("bytes are POSTed to the page's own scheme with the command and arguments in the address", async () => {
    const { runtime, host } = install();
    host.fetch.mockResolvedValue(new Response('{"filePath":"/a.png"}', { status: 200 }));
    const bytes = new Uint8Array([1, 2, 3]);
    await expect(
      runtime.invokeWithBytes("save_pasted_image", { noteFilePath: "/n a.md" }, "bytes", bytes),
    ).resolves.toEqual({ filePath: "/a.png" });
    const [address, init] = host.fetch.mock.calls[0];
    expect(address).toBe(
      `${ORIGIN}${COMMAND_ROUTE_PREFIX}save_pasted_image?args=%7B%22noteFilePath%22%3A%22%2Fn%20a.md%22%7D&bytesKey=bytes`,
    );
    expect(init).toEqual({
      method: "POST",
      body: bytes,
      headers: { "Content-Type": "application/octet-stream" },
      cache: "no-store",
    });
  });

  test.each([
    ["a refusal rejects with the answer's text", () => Promise.resolve(new Response("Not an image", { status: 400 })), "Not an image"],
    [
      "an unreachable native side says so",
      () => Promise.reject(new TypeError("Load failed")),
      "kelpa could not reach its native side: Load failed",
    ],
  ])("with bytes, %s", async (_case, answer, message) => {
    const { runtime, host } = install();
    host.fetch.mockImplementation(answer);
    await expect(runtime.invokeWithBytes("save_pasted_image", {}, "bytes", new Uint8Array())).rejects.toThrow(
      new Error(message),
    );
  });

  test("a file's address escapes the whole path as one component", () => {
    const { runtime } = install();
    expect(runtime.convertFileSrc("/home/u/a b#1.png")).toBe("kelpa-asset://localhost/%2Fhome%2Fu%2Fa%20b%231.png");
  });
});

describe("events", () => {
  test("the native side is asked for an event by its first handler and released by its last", () => {
    const { runtime, posted } = install();
    const stopFirst = runtime.listen("kelpa://panel-opened", () => {});
    const stopSecond = runtime.listen("kelpa://panel-opened", () => {});
    expect(posted).toEqual([{ kind: "listen", event: "kelpa://panel-opened" }]);
    stopFirst();
    stopFirst();
    expect(posted).toHaveLength(1);
    stopSecond();
    expect(posted).toEqual([
      { kind: "listen", event: "kelpa://panel-opened" },
      { kind: "unlisten", event: "kelpa://panel-opened" },
    ]);
    runtime.listen("kelpa://panel-opened", () => {});
    expect(posted.at(-1)).toEqual({ kind: "listen", event: "kelpa://panel-opened" });
  });

  test("a delivered event reaches every handler of that event only, and a failing one is reported", () => {
    const { runtime, host } = install();
    const failure = new Error("handler broke");
    const seen: string[] = [];
    runtime.listen("a", () => {
      throw failure;
    });
    runtime.listen("a", (payload) => seen.push(`a:${String(payload)}`));
    runtime.listen("b", (payload) => seen.push(`b:${String(payload)}`));
    runtime.__deliver("a", 1);
    runtime.__deliver("nobody", 2);
    expect(seen).toEqual(["a:1"]);
    expect(host.reportError).toHaveBeenCalledWith(failure);
  });

  test("a handler removed during delivery still gets the event being delivered", () => {
    const { runtime } = install();
    const seen: string[] = [];
    let stopSecond = () => {};
    runtime.listen("a", () => {
      seen.push("first");
      stopSecond();
    });
    stopSecond = runtime.listen("a", () => seen.push("second"));
    runtime.__deliver("a", null);
    runtime.__deliver("a", null);
    expect(seen).toEqual(["first", "second", "first"]);
  });

  test("a refused subscription is not an unhandled rejection", async () => {
    const { runtime } = install(() => Promise.reject("no such event"));
    runtime.listen("a", () => {})();
    await settle();
  });
});

describe("quitting", () => {
  test("waits for every registered guard, past a failing one, and not for a taken-back one", async () => {
    const { runtime } = install();
    const order: string[] = [];
    let finishSave = () => {};
    runtime.beforeQuit(() => {
      throw new Error("broken guard");
    });
    runtime.beforeQuit(
      () =>
        new Promise<void>((resolve) => {
          finishSave = () => {
            order.push("saved");
            resolve();
          };
        }),
    );
    const takeBack = runtime.beforeQuit(() => void order.push("taken back"));
    takeBack();
    const quitting = runtime.__prepareToQuit().then((answer) => order.push(`quit:${answer}`));
    await settle();
    expect(order).toEqual([]);
    finishSave();
    await quitting;
    expect(order).toEqual(["saved", "quit:true"]);
  });
});

describe("links", () => {
  function click(href: string, init: MouseEventInit & { target?: string; cancelled?: boolean } = {}) {
    const made = install();
    const anchor = document.createElement("a");
    anchor.href = href;
    if (init.target) anchor.target = init.target;
    anchor.textContent = "link";
    document.body.append(anchor);
    const listener = made.clickListeners[0];
    // Runs after the runtime's handler: notes its verdict, then keeps jsdom
    // from following the link.
    let prevented = false;
    const observer = (event: MouseEvent) => {
      prevented = event.defaultPrevented;
      event.preventDefault();
    };
    document.addEventListener("click", listener);
    document.addEventListener("click", observer);
    const event = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init });
    if (init.cancelled) event.preventDefault();
    anchor.dispatchEvent(event);
    document.removeEventListener("click", listener);
    document.removeEventListener("click", observer);
    anchor.remove();
    return { posted: made.posted, prevented };
  }

  const opened = (url: string) => ({ posted: [{ kind: "open-url", url }], prevented: true });
  const stays = { posted: [], prevented: false };

  test.each([
    ["a new-window web link", "https://example.org/a", { target: "_blank" }, opened("https://example.org/a")],
    ["a Control-click on a web link", "http://example.org/", { ctrlKey: true }, opened("http://example.org/")],
    ["a Shift-click on a mail link", "mailto:ana@example.org", { shiftKey: true }, opened("mailto:ana@example.org")],
    ["a new-window phone link", "tel:+441234", { target: "_blank" }, opened("tel:+441234")],
    ["a plain click on a web link", "https://example.org/", {}, stays],
    ["a new-window link to a page file", "kelpa://localhost/x", { target: "_blank" }, stays],
    ["a middle click", "https://example.org/", { target: "_blank", button: 1 }, stays],
    ["an Alt-click", "https://example.org/", { target: "_blank", altKey: true }, stays],
    ["a Meta-click", "https://example.org/", { target: "_blank", metaKey: true }, stays],
    ["a click the page cancelled", "https://example.org/", { target: "_blank", cancelled: true }, { posted: [], prevented: true }],
  ])("%s", (_case, href, init, expected) => {
    expect(click(href, init)).toEqual(expected);
  });
});
