// The page in its web view: command bridge, uploads, native events, the
// asset scheme, the link policy and persistent local storage, driven through
// WebKitWebDriver under a private X display.
import assert from "node:assert/strict";
import { execFile, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { KELPA_INVOKE, makeHome, openPage } from "./lib/page_host.mjs";
import { sleep, waitFor } from "./lib/wait.mjs";
import { startXvfb } from "./lib/xvfb.mjs";

const ONE_PIXEL_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

// What kelpa-invoke answers for the same call: the page must see the same text.
function invokeRejection(command, args) {
  const run = spawnSync(KELPA_INVOKE, [command, JSON.stringify(args)], { encoding: "utf8" });
  assert.equal(run.status, 1, `kelpa-invoke ${command} should reject`);
  // For an unknown command kelpa-invoke lists its commands after the message.
  return run.stderr.split("\n\ncommands:\n")[0];
}

let xvfb;
before(async () => {
  xvfb = await startXvfb();
});
after(async () => {
  await xvfb?.stop();
});

describe("the page's bridge to the native side", () => {
  let home;
  let page;
  let notebook;
  let openedLog;
  const call = (body, args) => page.session.run(body, args);
  const opened = () => (existsSync(openedLog) ? readFileSync(openedLog, "utf8").split("\n").filter(Boolean) : []);

  before(async () => {
    home = makeHome();
    notebook = join(home.home, "Notes");
    mkdirSync(notebook);
    openedLog = join(home.home, "opened.txt");
    page = await openPage({
      desktop: xvfb,
      home,
      args: [
        "--record-opened", openedLog,
        "--emit-at-start", 'test://ping={"n":1}',
        "--emit-on-signal", 'test://ping={"n":2}',
      ],
    });
  });
  after(async () => {
    await page?.close();
    home?.remove();
  });

  test("the page scheme serves the built page with its types and nothing else", async () => {
    const answer = await call(`
      const head = async (path, init) => {
        const response = await fetch('kelpa://localhost' + path, init);
        return [response.status, response.headers.get('content-type')];
      };
      const html = await (await fetch('/index.html')).text();
      const doc = new DOMParser().parseFromString(html, 'text/html');
      const script = doc.querySelector('script[type=module]').getAttribute('src');
      const style = doc.querySelector('link[rel=stylesheet]').getAttribute('href');
      return {
        root: await head('/'),
        index: await head('/index.html'),
        script: await head(script),
        style: await head(style),
        missing: await head('/assets/missing.js'),
        escape: await head('/assets/%2e%2e/index.html'),
        invokeByGet: await head('/__invoke/list_system_fonts?bytesKey=bytes'),
      };`);
    assert.deepEqual(answer.value, {
      root: [200, "text/html; charset=utf-8"],
      index: [200, "text/html; charset=utf-8"],
      script: [200, "text/javascript; charset=utf-8"],
      style: [200, "text/css; charset=utf-8"],
      missing: [404, "text/plain; charset=utf-8"],
      escape: [200, "text/html; charset=utf-8"],
      invokeByGet: [405, "text/plain; charset=utf-8"],
    });
  });

  test("a command answers with its JSON result and does its work on disk", async () => {
    const answer = await call(
      "return await window.__kelpa.invoke('open_daily_note', { folderPath: args[0], dateKey: '2026-04-18' });",
      [notebook],
    );
    assert.equal(answer.error, undefined);
    assert.equal(answer.value.kind, "daily");
    assert.equal(answer.value.filePath, join(notebook, "daily", "2026-04-18.md"));
    assert.equal(answer.value.content, "");
    assert.ok(existsSync(join(notebook, "daily", "2026-04-18.md")));
  });

  test("rejections reach the page as Errors carrying the native text unchanged", async () => {
    const cases = [
      ["open_daily_note", { folderPath: notebook, dateKey: "2026-02-30" }],
      ["open_daily_note", { folderPath: notebook }],
      ["set_panel_auto_hide", { enabled: "yes" }],
      ["Open_daily_note", { folderPath: notebook, dateKey: "2026-04-18" }],
      ["no_such_command", {}],
    ];
    for (const [command, args] of cases) {
      const answer = await call("return await window.__kelpa.invoke(args[0], args[1]);", [command, args]);
      assert.equal(answer.isError, true, command);
      assert.equal(answer.error, invokeRejection(command, args), command);
    }
    const unknown = await call("return await window.__kelpa.invoke('Open_daily_note', {});");
    assert.equal(unknown.error, 'kelpa has no command named "Open_daily_note".');
  });

  test("8 MiB of bytes reach the command intact through invokeWithBytes", async () => {
    const size = 8 * 1024 * 1024;
    const note = join(notebook, "daily", "2026-04-18.md");
    const answer = await call(
      `const bytes = new Uint8Array(args[1]);
       for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + (i >> 9)) & 255;
       return await window.__kelpa.invokeWithBytes('save_pasted_image',
         { noteFilePath: args[0], mimeType: 'image/png' }, 'bytes', bytes);`,
      [note, size],
    );
    assert.equal(answer.error, undefined, answer.error);
    assert.match(answer.value.markdownPath, /^(\.\/)?2026-04-18\.assets\/pasted-\d+\.png$/);
    const stored = readFileSync(answer.value.filePath);
    assert.equal(stored.length, size);
    const expected = Buffer.alloc(size);
    for (let i = 0; i < size; i++) expected[i] = (i * 31 + (i >> 9)) & 255;
    assert.ok(stored.equals(expected), "stored bytes differ from the bytes sent");
  });

  test("an upload is refused with the native text when its command or arguments are wrong", async () => {
    const cases = [
      ["save_pasted_image", { mimeType: "image/png" }, invokeRejection("save_pasted_image", { mimeType: "image/png", bytes: [] })],
      ["save_pasted_image", { noteFilePath: 5 }, invokeRejection("save_pasted_image", { noteFilePath: 5, bytes: [] })],
      ["nope", {}, 'kelpa has no command named "nope".'],
    ];
    for (const [command, args, expected] of cases) {
      const answer = await call(
        "return await window.__kelpa.invokeWithBytes(args[0], args[1], 'bytes', new Uint8Array([1, 2, 3]));",
        [command, args],
      );
      assert.equal(answer.isError, true, command);
      assert.equal(answer.error, expected, command);
    }
  });

  test("events sent before the page subscribes wait for it and reach every listener", async () => {
    await call(`window.__got = { a: [], b: [], late: [] };
      window.__stopA = window.__kelpa.listen('test://ping', (p) => window.__got.a.push(p));
      window.__stopB = window.__kelpa.listen('test://ping', (p) => window.__got.b.push(p));`);
    const got = () => page.session.execute("return window.__got;");
    await waitFor(async () => (await got()).b.length === 1, { what: "the queued event" });
    assert.deepEqual(await got(), { a: [{ n: 1 }], b: [{ n: 1 }], late: [] });

    process.kill(page.pid, "SIGUSR1");
    await waitFor(async () => (await got()).b.length === 2, { what: "a live event" });
    assert.deepEqual((await got()).a, [{ n: 1 }, { n: 2 }]);

    await page.session.execute("window.__stopA(); window.__stopA();");
    process.kill(page.pid, "SIGUSR1");
    await waitFor(async () => (await got()).b.length === 3, { what: "the event after one unlisten" });
    await sleep(300);
    assert.equal((await got()).a.length, 2, "an unsubscribed listener was still called");

    // With no listener left the native side stops sending; nothing waits for
    // a later subscriber either.
    await page.session.execute("window.__stopB();");
    await sleep(300);
    process.kill(page.pid, "SIGUSR1");
    await sleep(500);
    await page.session.execute(
      "window.__stopLate = window.__kelpa.listen('test://ping', (p) => window.__got.late.push(p));",
    );
    await sleep(500);
    const final = await got();
    assert.equal(final.b.length, 3);
    assert.deepEqual(final.late, []);
    process.kill(page.pid, "SIGUSR1");
    await waitFor(async () => (await got()).late.length === 1, { what: "the event after listening again" });
    await page.session.execute("window.__stopLate();");
  });

  test("images under home load through the asset scheme; escapes from home do not", async () => {
    const picture = join(notebook, "daily", "pic one.png");
    writeFileSync(picture, ONE_PIXEL_PNG);
    const outsideDir = mkdtempSync(join(tmpdir(), "kelpa-outside-"));
    try {
      const outside = join(outsideDir, "secret.png");
      writeFileSync(outside, ONE_PIXEL_PNG);
      symlinkSync(outside, join(home.home, "escape.png"));
      symlinkSync(picture, join(home.home, "inside.png"));
      const prefix = "kelpa-asset://localhost/";
      const addresses = {
        underHome: null,
        linkInsideHome: null,
        outsideHome: null,
        linkOutOfHome: null,
        encodedDotDot: `${prefix}${encodeURIComponent(home.home)}%2F%2e%2e%2F${basename(outsideDir)}%2Fsecret.png`,
        plainDotDot: `${prefix}${home.home}/%2e%2e/${basename(outsideDir)}/secret.png`,
      };
      const paths = {
        underHome: picture,
        linkInsideHome: join(home.home, "inside.png"),
        outsideHome: outside,
        linkOutOfHome: join(home.home, "escape.png"),
      };
      const results = await call(
        `const [paths, addresses] = args;
         for (const [name, path] of Object.entries(paths)) addresses[name] = window.__kelpa.convertFileSrc(path);
         const load = (src) => new Promise((resolve) => {
           const image = new Image();
           image.onload = () => resolve('loaded ' + image.naturalWidth + 'x' + image.naturalHeight);
           image.onerror = () => resolve('refused');
           image.src = src;
         });
         const out = { convert: window.__kelpa.convertFileSrc('/home/a b/c.png') };
         for (const [name, src] of Object.entries(addresses)) out[name] = await load(src);
         return out;`,
        [paths, addresses],
      );
      assert.deepEqual(results.value, {
        convert: "kelpa-asset://localhost/%2Fhome%2Fa%20b%2Fc.png",
        underHome: "loaded 1x1",
        linkInsideHome: "loaded 1x1",
        outsideHome: "refused",
        linkOutOfHome: "refused",
        encodedDotDot: "refused",
        plainDotDot: "refused",
      });
    } finally {
      rmSync(outsideDir, { recursive: true, force: true });
    }
  });

  test("the folder dialog starts in the given folder, or home, and answers null when cancelled", async () => {
    const xdotool = async (...args) =>
      (await promisify(execFile)("xdotool", args, { env: { ...process.env, DISPLAY: xvfb.display } })).stdout;
    // Opens the dialog, waits for its window and presses `key` in it.
    async function pick(options, key) {
      await page.session.execute(
        `window.__dialog = { state: 'open' };
         window.__kelpa.openFolderDialog(arguments[0]).then(
           (value) => { window.__dialog = { state: 'done', value }; },
           (failure) => { window.__dialog = { state: 'failed', message: failure.message }; });
         window.__second = 'pending';
         window.__kelpa.openFolderDialog({}).then(
           () => { window.__second = 'opened'; }, (failure) => { window.__second = failure.message; });`,
        [options],
      );
      await xdotool("search", "--sync", "--onlyvisible", "--name", options.title);
      await sleep(500);
      // On a busy machine a window found by its title may be gone by the
      // time the key goes to it (GTK can replace a dialog's window as it
      // maps): find it again until the key lands.
      await waitFor(
        async () => {
          const found = (await xdotool("search", "--onlyvisible", "--name", options.title).catch(() => "")).trim().split("\n");
          const dialogWindow = found[found.length - 1];
          if (!dialogWindow) return false;
          try {
            await xdotool("windowfocus", "--sync", dialogWindow);
            await xdotool("key", "--window", dialogWindow, key);
            return true;
          } catch {
            return false;
          }
        },
        { interval: 200, what: `the key ${key} in the dialog "${options.title}"` },
      );
      const dialog = await waitFor(async () => {
        const state = await page.session.execute("return window.__dialog;");
        return state.state !== "open" && state;
      }, { what: "the dialog's answer" });
      assert.equal(await page.session.execute("return window.__second;"), "The folder dialog is already open.");
      return dialog;
    }

    assert.deepEqual(await pick({ title: "Choose your notebook", defaultPath: notebook }, "Return"),
      { state: "done", value: notebook });
    assert.deepEqual(await pick({ title: "Pick a notebook", defaultPath: join(notebook, "missing") }, "Return"),
      { state: "done", value: home.home });
    assert.deepEqual(await pick({ title: "Or cancel", defaultPath: notebook }, "Escape"),
      { state: "done", value: null });
  });

  test("the web view never leaves its page", async () => {
    const pageUrl = await page.session.currentUrl();
    assert.equal(pageUrl, "kelpa://localhost/index.html");
    await page.session.execute("location.href = 'https://example.com/away';");
    await page.session.execute("window.open('https://example.com/popup');");
    await page.session.execute(`const frame = document.createElement('iframe');
      frame.id = 'foreign-frame'; frame.src = 'https://example.com/frame'; document.body.append(frame);`);
    await page.session.setTimeouts({ pageLoad: 3000 });
    try {
      await page.session.navigate("https://example.com/driven");
    } catch {
      // refusing the navigation may also fail the command; either is fine
    }
    await sleep(1000);
    assert.equal(await page.session.currentUrl(), pageUrl);
    assert.equal(await page.session.execute("return typeof window.__kelpa.invoke;"), "function");
    assert.deepEqual(opened().filter((uri) => uri.includes("example.com")), [],
      "navigations the user did not ask for must not open anything");
    // A refused frame stays blank and on the page's side of the origin line.
    assert.equal(
      await page.session.execute("return document.getElementById('foreign-frame').contentWindow.location.href;"),
      "about:blank",
    );
    await page.session.execute("document.getElementById('foreign-frame').remove();");
  });

  test("links that ask for a new window, or are clicked with Control, open in the default handler", async () => {
    await page.session.execute(`
      const box = document.createElement('div');
      box.id = 'link-box';
      box.style.cssText = 'position:fixed;top:0;left:0;z-index:99999;background:#fff;display:flex;flex-direction:column';
      const links = [
        ['blank', 'https://example.com/blank', '_blank'],
        ['mail', 'mailto:ana@example.com', '_blank'],
        ['cancelled', 'https://example.com/cancelled', '_blank'],
        ['internal', 'kelpa://localhost/index.html#elsewhere', '_blank'],
        ['ctrl', 'https://example.com/ctrl', ''],
      ];
      for (const [id, href, target] of links) {
        const a = document.createElement('a');
        a.id = id; a.href = href; a.textContent = id; a.style.cssText = 'padding:6px;font-size:16px';
        if (target) a.target = target;
        box.append(a);
      }
      document.body.append(box);
      document.getElementById('cancelled').addEventListener('click', (e) => e.preventDefault());
      window.__clicks = [];
      window.addEventListener('click', (e) => window.__clicks.push([e.target.id, e.defaultPrevented]));`);

    for (const id of ["blank", "mail", "cancelled", "internal"]) {
      await page.session.click(await page.session.findElement(`#${id}`));
    }
    const ctrl = await page.session.findElement("#ctrl");
    await page.session.performActions([
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: "\uE009" },
          { type: "pause", duration: 0 },
          { type: "pause", duration: 0 },
          { type: "pause", duration: 0 },
          { type: "keyUp", value: "\uE009" },
        ],
      },
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pause", duration: 0 },
          { type: "pointerMove", origin: { "element-6066-11e4-a52e-4f735466cecf": ctrl }, x: 0, y: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
          { type: "pause", duration: 0 },
        ],
      },
    ]);
    await waitFor(() => opened().includes("https://example.com/ctrl"), { what: "the Control-clicked link" });
    await sleep(300);
    assert.deepEqual(
      opened().filter((uri) => !uri.includes("/away") && !uri.includes("/popup")),
      ["https://example.com/blank", "mailto:ana@example.com", "https://example.com/ctrl"],
    );
    assert.equal(await page.session.currentUrl(), "kelpa://localhost/index.html");
    await page.session.execute("document.getElementById('link-box').remove();");
  });
});

describe("local storage", () => {
  test("survives a restart of the program", async () => {
    const home = makeHome();
    try {
      let page = await openPage({ desktop: xvfb, home });
      try {
        await page.session.execute("localStorage.setItem('kelpa.e2e', JSON.stringify({ kept: true }));");
        await sleep(1500);
      } finally {
        await page.close();
      }
      assert.ok(existsSync(join(home.env.XDG_DATA_HOME, "kelpa")), "website data lives under XDG_DATA_HOME/kelpa");
      page = await openPage({ desktop: xvfb, home });
      try {
        assert.equal(await page.session.execute("return localStorage.getItem('kelpa.e2e');"), '{"kept":true}');
      } finally {
        await page.close();
      }
    } finally {
      home.remove();
    }
  });
});
