// Typing into a note, timed to the frame the user sees and printed beside a
// baseline measured in the same engine in the same run: keydown -> the next
// frame painted, as a median over many keystrokes, on notes of 10 KB, 100 KB
// and 1 MB. The whole page (today's note in the App) against a plain
// contenteditable holding the same rendered note: both are timed by the same
// listener, a keydown handler that waits for the next animation frame and
// then for the task after it, which runs once that frame has been painted.
// Target: at most 1.2x. (Opening a note is timed by opening_bench.mjs.)
//
// Runs in headless Chromium (the harness page, over an in-memory notebook;
// it also makes the sample notes) and in the real web view (WebKitGTK, page-host under Xvfb and
// WebKitWebDriver, over a notebook on disk). Set ENGINES=chromium or
// ENGINES=webkit to run one. Run: node bench/typing_bench.mjs
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { openHarness } from "../ui/browser/editorHarness.mjs";
import { EDITOR_READY, FRAME_TIMER, NOTE_WHOLE, PLAIN_BOX, endRunAfter, localDateKey, median, report } from "./lib/page_timing.mjs";

const KEYSTROKES = Number(process.env.KEYSTROKES ?? 40);
const SIZES = (process.env.SIZES ?? "10000,100000,1000000").split(",").map(Number);
const ENGINES = (process.env.ENGINES ?? "chromium,webkit").split(",");
// The real web view takes minutes over a 1 MB note on a shared machine, and
// has stalled there for good: it runs the smaller notes unless asked.
const WEBKIT_SIZES = (process.env.WEBKIT_SIZES ?? "10000,100000").split(",").map(Number);
// Whatever happens, the run ends: the figures printed so far stand, and a
// line says which are missing.
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 420_000);
endRunAfter("typing bench", LIMIT_MS);
const TYPING_TARGET = 1.2;

// ---- Chromium: the harness page with the App over an in-memory notebook.

async function chromiumTyping(page, size) {
  await page.evaluate((bytes) => window.harness.mountAppWithToday(window.harness.sampleNote(bytes)), size);
  await page.waitForFunction(EDITOR_READY, null, { timeout: 600_000 });
  // Typing in a long note, not in one still being laid out.
  await page.waitForFunction(NOTE_WHOLE, null, { timeout: 600_000 });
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

async function runChromium(samples) {
  const session = await openHarness();
  const { page } = session;
  try {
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
    }
  } finally {
    await session.close();
  }
}

// ---- WebKitGTK: the real page in page-host over a notebook on disk.

async function runWebKit(samples) {
  const { makeHome, openPage } = await import("../e2e/lib/page_host.mjs");
  const { startXvfb } = await import("../e2e/lib/xvfb.mjs");
  const { waitFor } = await import("../e2e/lib/wait.mjs");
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
        const ready = () => session.execute(`return !window.__replaced && ${EDITOR_READY} && ${NOTE_WHOLE};`).catch(() => false);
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
