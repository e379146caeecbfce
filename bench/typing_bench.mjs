// Typing and opening a note, each timed to the frame the user sees and
// printed beside a baseline measured in the same engine in the same run.
//
// Typing: keydown -> the next frame painted, as a median over many
// keystrokes, on notes of 10 KB, 100 KB and 1 MB. The whole page (today's
// note in the App) against a plain contenteditable holding the same rendered
// note: both are timed by the same listener, a keydown handler that waits for
// the next animation frame and then for the task after it, which runs once
// that frame has been painted. Target: at most 1.2x.
//
// Opening: the open answer arriving -> the note editable with the caret at its
// end and that frame painted, against markdown-it rendering the same text into
// a plain contenteditable's innerHTML with the caret placed likewise. Target:
// at most 1.5x at 1 MB.
//
// Runs in headless Chromium (the harness page, over an in-memory notebook;
// it also makes the sample notes) and in the real web view (WebKitGTK, page-host under Xvfb and
// WebKitWebDriver, over a notebook on disk). Set ENGINES=chromium or
// ENGINES=webkit to run one. Run: node bench/typing_bench.mjs
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { openHarness } from "../ui/browser/editorHarness.mjs";
import { descendantsOf, signalProcess } from "../e2e/lib/processes.mjs";

const KEYSTROKES = Number(process.env.KEYSTROKES ?? 40);
const OPENINGS = Number(process.env.OPENINGS ?? 5);
const SIZES = (process.env.SIZES ?? "10000,100000,1000000").split(",").map(Number);
const ENGINES = (process.env.ENGINES ?? "chromium,webkit").split(",");
// The real web view takes minutes over a 1 MB note on a shared machine, and
// has stalled there for good: it runs the smaller notes unless asked.
const WEBKIT_SIZES = (process.env.WEBKIT_SIZES ?? "10000,100000").split(",").map(Number);
// Whatever happens, the run ends: the figures printed so far stand, and a
// line says which are missing.
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 420_000);
setTimeout(() => {
  console.log(`typing bench: stopped after ${LIMIT_MS / 1000} s; figures not printed above are missing`);
  for (const pid of descendantsOf(process.pid)) signalProcess(pid, "SIGKILL");
  process.exit(0);
}, LIMIT_MS).unref();
const TYPING_TARGET = 1.2;
const OPENING_TARGET = 1.5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function report(engine, what, value, baseName, base, target) {
  const ratio = value / base;
  console.log(
    `${engine}: ${what}: ${value.toFixed(2)} ms vs ${baseName} ${base.toFixed(2)} ms = ${ratio.toFixed(2)}x ` +
      `(target <= ${target}x, ${ratio <= target ? "within" : "ABOVE"})`,
  );
}

// In-page code, the same in both engines and for both sides of each figure.
// `__frameTimer.arm()` times keydown -> next painted frame for every key.
// `__frameTimer.afterPaint(start)` resolves with the time from `start` to the
// next painted frame.
const FRAME_TIMER = `
  if (!window.__frameTimer) {
    const afterPaint = (start) =>
      new Promise((resolve) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve(performance.now() - start);
          channel.port2.postMessage(null);
        }),
      );
    window.__frameTimer = {
      samples: [],
      afterPaint,
      arm() {
        this.samples = [];
        if (this.armed) return;
        this.armed = true;
        document.addEventListener(
          "keydown",
          () => {
            const start = performance.now();
            afterPaint(start).then((ms) => window.__frameTimer.samples.push(ms));
          },
          true,
        );
      },
    };
  }`;

// Replaces the page body with a plain contenteditable holding `html`, caret
// at its end; resolves with the time that took up to the painted frame when
// `markdown` is given (it is rendered by markdown-it first, as part of the
// time).
const PLAIN_BOX = `
  window.__plainBox = async (html, markdown, render) => {
    const start = performance.now();
    const content = markdown === null ? html : render(markdown);
    let plain = document.getElementById("plain");
    if (!plain) {
      const host = document.getElementById("root") ?? document.body;
      host.innerHTML = '<div id="plain" contenteditable="true" spellcheck="true"></div>';
      plain = document.getElementById("plain");
    }
    plain.innerHTML = content;
    plain.focus();
    const range = document.createRange();
    range.selectNodeContents(plain.lastElementChild ?? plain);
    range.collapse(false);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    return window.__frameTimer.afterPaint(start);
  };`;

// Whether the editor shows a note that can be typed into, with the caret in it.
const EDITOR_READY = `(() => {
    const host = document.querySelector(".tiptap-editor-host");
    const content = document.querySelector(".tiptap-content");
    return Boolean(host && content && !host.classList.contains("is-loading") && content.isContentEditable &&
      document.activeElement === content && getSelection().rangeCount > 0 &&
      content.contains(getSelection().anchorNode));
  })()`;

// ---- Chromium: the harness page with the App over an in-memory notebook.

async function chromiumTyping(page, size) {
  await page.evaluate((bytes) => window.harness.mountAppWithToday(window.harness.sampleNote(bytes)), size);
  await page.waitForFunction(EDITOR_READY, null, { timeout: 600_000 });
  await page.evaluate(FRAME_TIMER);
  const typeKeys = async () => {
    await page.evaluate("window.__frameTimer.arm()");
    for (let i = 0; i < KEYSTROKES; i++) {
      await page.keyboard.press("a");
      await page.waitForFunction((n) => window.__frameTimer.samples.length > n, i, { timeout: 600_000 });
    }
    return median(await page.evaluate("window.__frameTimer.samples"));
  };
  const app = await typeKeys();
  const html = await page.evaluate(() => document.querySelector(".tiptap-content").innerHTML);
  await page.evaluate(() => window.harness.unmount());
  await page.evaluate(PLAIN_BOX);
  await page.evaluate((content) => window.__plainBox(content, null), html);
  const base = await typeKeys();
  await page.evaluate(() => document.getElementById("plain")?.remove());
  return { app, base };
}

async function chromiumOpening(page, size) {
  const app = [];
  const base = [];
  for (let round = 0; round < OPENINGS; round++) {
    app.push(
      await page.evaluate(async (bytes) => {
        const text = window.harness.sampleNote(bytes);
        const answered = window.harness.timeOpenAnswer();
        window.harness.mountAppWithToday(text);
        const start = await answered;
        return new Promise((resolve) => {
          const poll = () => {
            if (!eval(window.__editorReady)) return requestAnimationFrame(poll);
            window.__frameTimer.afterPaint(start).then(resolve);
          };
          poll();
        });
      }, size),
    );
    await page.evaluate(() => window.harness.unmount());
    base.push(
      await page.evaluate(
        (bytes) => window.__plainBox("", window.harness.sampleNote(bytes), window.harness.renderMarkdown),
        size,
      ),
    );
    await page.evaluate(() => document.getElementById("plain")?.remove());
  }
  return { app: median(app), base: median(base) };
}

async function runChromium(samples) {
  const session = await openHarness();
  const { page } = session;
  try {
    await page.evaluate(FRAME_TIMER);
    await page.evaluate(PLAIN_BOX);
    await page.evaluate((ready) => (window.__editorReady = ready), EDITOR_READY);
    for (const size of SIZES) {
      samples.set(size, await page.evaluate((bytes) => window.harness.sampleNote(bytes), size));
      if (!ENGINES.includes("chromium")) continue;
      const kb = `${size / 1000} KB note`;
      const typing = await chromiumTyping(page, size);
      report("chromium", `typing ${kb}, keydown -> frame painted`, typing.app,
        "plain contenteditable", typing.base, TYPING_TARGET);
      // The App's listeners stay on the document between mounts; a fresh
      // page keeps the next size's figures to themselves.
      await page.reload();
      await page.waitForFunction(() => Boolean(window.harness));
      await page.evaluate(FRAME_TIMER);
      await page.evaluate(PLAIN_BOX);
      await page.evaluate((ready) => (window.__editorReady = ready), EDITOR_READY);
      const opening = await chromiumOpening(page, size);
      report("chromium", `opening ${kb}, answer -> editable with caret, painted`, opening.app,
        "markdown-it into a plain contenteditable", opening.base, OPENING_TARGET);
      await page.reload();
      await page.waitForFunction(() => Boolean(window.harness));
      await page.evaluate(FRAME_TIMER);
      await page.evaluate(PLAIN_BOX);
      await page.evaluate((ready) => (window.__editorReady = ready), EDITOR_READY);
    }
  } finally {
    await session.close();
  }
}

// ---- WebKitGTK: the real page in page-host over a notebook on disk.

function localDateKey(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

async function runWebKit(samples) {
  const { makeHome, openPage } = await import("../e2e/lib/page_host.mjs");
  const { startXvfb } = await import("../e2e/lib/xvfb.mjs");
  const { waitFor } = await import("../e2e/lib/wait.mjs");
  const MarkdownIt = (await import("../ui/node_modules/markdown-it/index.mjs")).default;
  const desktop = await startXvfb();
  try {
    for (const size of SIZES.filter((s) => WEBKIT_SIZES.includes(s))) {
      const home = makeHome("kelpa-bench-");
      const notebook = join(home.home, "notebook");
      mkdirSync(join(notebook, "daily"), { recursive: true });
      mkdirSync(join(notebook, "notes"), { recursive: true });
      writeFileSync(join(notebook, "daily", `${localDateKey()}.md`), samples.get(size));
      const view = await openPage({ desktop, home });
      const { session } = view;
      try {
        await session.setTimeouts({ script: 600_000 });
        await session.execute(
          "localStorage.setItem('kelpa.settings.v1', arguments[0]); window.__replaced = true; setTimeout(() => location.reload(), 0);",
          [JSON.stringify({ notebookPath: notebook })],
        );
        const ready = () => session.execute(`return !window.__replaced && ${EDITOR_READY};`).catch(() => false);
        await waitFor(ready, { ms: 600_000, what: "the editor to show today's note" });
        await session.execute(FRAME_TIMER);
        const typeKeys = async () => {
          await session.execute("window.__frameTimer.arm()");
          for (let i = 0; i < KEYSTROKES; i++) {
            await session.performActions([
              { type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "a" }, { type: "keyUp", value: "a" }] },
            ]);
            await waitFor(() => session.execute("return window.__frameTimer.samples.length > arguments[0];", [i]), {
              ms: 600_000,
              what: "the keystroke's frame",
            });
          }
          return median(await session.execute("return window.__frameTimer.samples;"));
        };
        const app = await typeKeys();
        const kb = `${size / 1000} KB note`;
        const html = await session.execute("return document.querySelector('.tiptap-content').innerHTML;");
        await session.execute(PLAIN_BOX);
        await session.evaluate("return window.__plainBox(args[0], null);", [html]);
        const base = await typeKeys();
        report("webkitgtk", `typing ${kb}, keydown -> frame painted`, app, "plain contenteditable", base,
          TYPING_TARGET);

        // Markdown-it in the page: its rendered HTML is what the engine
        // builds the plain box from; rendering it is timed in Chromium,
        // where the page can run markdown-it itself.
        const rendered = new MarkdownIt().render(samples.get(size));
        const plainOpen = [];
        for (let round = 0; round < OPENINGS; round++) {
          plainOpen.push(await session.evaluate("return window.__plainBox(args[0], null);", [rendered]));
        }
        console.log(
          `webkitgtk: inserting markdown-it's HTML for the ${kb} into a plain contenteditable, caret placed, painted: ` +
            `${median(plainOpen).toFixed(2)} ms (the opening figure is measured in Chromium)`,
        );
      } finally {
        await view.close();
        home.remove();
      }
    }
  } finally {
    await desktop.stop();
  }
}

const samples = new Map();
await runChromium(samples);
if (ENGINES.includes("webkit")) await runWebKit(samples);
