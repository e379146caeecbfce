// Opening a note, and writing it back after a one-character edit, on notes
// of 10 KB, 100 KB and 1 MB; each figure printed beside a baseline measured
// in the same engine in the same run.
//
// Opening: the open answer reaching the page -> the note editable with the
// caret at its end and that frame painted, through the page's own path (the
// App hands the text to MarkdownEditor, which builds the document), against
// markdown-it rendering the same text into a plain contenteditable's
// innerHTML with the caret placed likewise. Target: at most 1.5x. A long
// note opens with only its last screens drawn and laid out; in the real web
// view a second line gives the time until every block of it is.
//  - Chromium: the harness page mounts the App over an in-memory notebook;
//    the answer is timed as the stand-in native side hands it over.
//  - The real web view (WebKitGTK: page-host under Xvfb and WebKitWebDriver,
//    over a notebook on disk): the page starts on today's empty note and
//    goes to the previous day, which holds the note, and back; the answer
//    arrives when the page parses its JSON text (commands answer as text).
//    The baseline runs markdown-it's browser build, loaded into the same
//    page. A 1 MB note is opened once here: each opening takes tens of
//    seconds on a shared machine.
//
// Writing: in Chromium, the editor alone (MarkdownEditor in the harness) with
// the note open, one character typed at its end: the time to write the
// note's Markdown, the work the page does when the save pause ends, beside
// opening the same note. Target: at most 0.1x.
//
// Set ENGINES=chromium or ENGINES=webkit to run one; SIZES and WEBKIT_SIZES
// pick the notes. Run: node bench/opening_bench.mjs (the real web view needs
// build/ with page-host).
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { openHarness } from "../ui/browser/editorHarness.mjs";
import { EDITOR_READY, FRAME_TIMER, NOTE_WHOLE, PLAIN_BOX, endRunAfter, freshHarnessPage, localDateKey, median, report, timeAppOpening } from "./lib/page_timing.mjs";

const OPENINGS = Number(process.env.OPENINGS ?? 5);
// A 1 MB note takes seconds to open: fewer rounds keep the run short.
const roundsFor = (size) => (size >= 1_000_000 ? Math.min(OPENINGS, 3) : OPENINGS);
const webKitRoundsFor = (size) => (size >= 1_000_000 ? 1 : OPENINGS);
const WRITES = Number(process.env.WRITES ?? 5);
const SIZES = (process.env.SIZES ?? "10000,100000,1000000").split(",").map(Number);
const WEBKIT_SIZES = (process.env.WEBKIT_SIZES ?? SIZES.join(",")).split(",").map(Number);
const ENGINES = (process.env.ENGINES ?? "chromium,webkit").split(",");
// Whatever happens, the run ends: the figures printed so far stand, and a
// line says which are missing.
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 720_000);
endRunAfter("opening bench", LIMIT_MS);
const OPENING_TARGET = 1.5;
const WRITING_TARGET = 0.1;

const MARKDOWN_IT_BASELINE = "markdown-it into a plain contenteditable";
const noteName = (size) => `${size / 1000} KB note`;

// ---- Chromium: the harness page.

async function chromiumOpening(page, size) {
  const app = [];
  const base = [];
  for (let round = 0; round < roundsFor(size); round++) {
    app.push(await timeAppOpening(page, size));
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

// The editor's write after each of a few characters typed at the end of the
// open note: each is a one-block edit of the note as it stands.
async function chromiumWriting(page, size) {
  await page.evaluate((bytes) => window.harness.mountEditor({ value: window.harness.sampleNote(bytes) }), size);
  await page.waitForFunction(EDITOR_READY, null, { timeout: 600_000 });
  for (let i = 0; i < WRITES; i++) {
    await page.keyboard.press("a");
    await page.waitForFunction((n) => window.harness.changes.length > n, i, { timeout: 600_000 });
  }
  const times = await page.evaluate(() => window.harness.changes.map((change) => change.writeMs));
  await page.evaluate(() => window.harness.unmount());
  return median(times);
}

async function runChromium(samples) {
  const session = await openHarness();
  const { page } = session;
  try {
    for (const size of SIZES) {
      samples.set(size, await page.evaluate((bytes) => window.harness.sampleNote(bytes), size));
      if (!ENGINES.includes("chromium")) continue;
      // The App's listeners stay on the document between mounts; a fresh
      // page keeps each size's figures to themselves.
      await freshHarnessPage(page, { plainBox: true });
      const opening = await chromiumOpening(page, size);
      report("chromium", `opening ${noteName(size)}, answer -> editable with caret, painted`, opening.app,
        MARKDOWN_IT_BASELINE, opening.base, OPENING_TARGET);
      await freshHarnessPage(page, { plainBox: true });
      const writing = await chromiumWriting(page, size);
      report("chromium", `writing ${noteName(size)} after a one-character edit, as at the save pause`, writing,
        "opening the same note", opening.app, WRITING_TARGET);
    }
  } finally {
    await session.close();
  }
}

// ---- WebKitGTK: the real page in page-host over a notebook on disk.

// Notes the time the page first parses a JSON text of at least
// `__answerMinLength` characters once `__answerAt` is null: the open
// command's answer, which holds the note. (The runtime's command route is
// frozen and takes fetch at start, so its answer cannot be watched there.)
const ANSWER_WATCH = `
  if (!window.__answerWatch) {
    window.__answerWatch = true;
    window.__answerAt = 0;
    const parse = JSON.parse;
    JSON.parse = function (text, reviver) {
      if (window.__answerAt === null && typeof text === "string" && text.length >= window.__answerMinLength) {
        window.__answerAt = performance.now();
      }
      return parse.call(JSON, text, reviver);
    };
  }`;

const EDITOR_CHILDREN = "document.querySelector('.tiptap-content').childElementCount";

// From today's empty note to the previous day's: the time from that note
// arriving to it being editable, caret placed, painted. Checked in each
// frame before it is painted: the first frame that finds the note ready is
// the one that shows it.
const OPEN_PREVIOUS_DAY = `
  const [minLength] = args;
  return new Promise((resolve, reject) => {
    window.__answerAt = null;
    window.__answerMinLength = minLength;
    document.querySelector('[aria-label="Previous day"]').click();
    const poll = () => {
      const shown = ${EDITOR_READY} && ${EDITOR_CHILDREN} > 1;
      if (!shown) return requestAnimationFrame(poll);
      if (window.__answerAt === null) return reject(new Error("the page showed the note without opening it"));
      window.__frameTimer.thisFramePainted(window.__answerAt).then(resolve);
    };
    requestAnimationFrame(poll);
  });`;

// After an opening: the time from the note's answer until every block of it
// is drawn and laid out (a long note draws the blocks above its last screens
// after its opening frame). Given up on after two minutes (NaN).
const UNTIL_WHOLE = `
  return new Promise((resolve) => {
    const waited = () => performance.now() - window.__answerAt;
    const check = () => (${NOTE_WHOLE} ? resolve(waited()) : waited() > 120000 ? resolve(NaN) : setTimeout(check, 5));
    check();
  });`;

async function runWebKit(samples) {
  const { makeHome, openPage } = await import("../e2e/lib/page_host.mjs");
  const { startXvfb } = await import("../e2e/lib/xvfb.mjs");
  const { waitFor } = await import("../e2e/lib/wait.mjs");
  const markdownIt = readFileSync(new URL("../ui/node_modules/markdown-it/dist/markdown-it.min.js", import.meta.url), "utf8");
  const desktop = await startXvfb();
  try {
    for (const size of SIZES.filter((s) => WEBKIT_SIZES.includes(s))) {
      const text = samples.get(size);
      const home = makeHome("kelpa-bench-");
      const notebook = join(home.home, "notebook");
      mkdirSync(join(notebook, "daily"), { recursive: true });
      mkdirSync(join(notebook, "notes"), { recursive: true });
      const today = new Date();
      const yesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1);
      writeFileSync(join(notebook, "daily", `${localDateKey(yesterday)}.md`), text);
      const view = await openPage({ desktop, home });
      const { session } = view;
      try {
        await session.setTimeouts({ script: 600_000 });
        await session.execute(
          "localStorage.setItem('kelpa.settings.v1', arguments[0]); window.__replaced = true; setTimeout(() => location.reload(), 0);",
          // Today stays empty: the open tasks a sample holds are not brought over.
          [JSON.stringify({ notebookPath: notebook, carryTasksToToday: false })],
        );
        const showing = (count) =>
          session.execute(`return !window.__replaced && ${EDITOR_READY} && ${EDITOR_CHILDREN} ${count};`).catch(() => false);
        await waitFor(() => showing("<= 1"), { ms: 600_000, what: "the editor to show today's note" });
        await session.execute(FRAME_TIMER);
        await session.execute(PLAIN_BOX);
        await session.execute(ANSWER_WATCH);

        const app = [];
        const whole = [];
        for (let round = 0; round < webKitRoundsFor(size); round++) {
          if (round > 0) {
            await session.execute("document.querySelector('[aria-label=\"Go to today\"]').click();");
            await waitFor(() => showing("<= 1"), { ms: 600_000, what: "today's note again" });
          }
          app.push(await session.evaluate(OPEN_PREVIOUS_DAY, [text.length]));
          whole.push(await session.evaluate(UNTIL_WHOLE));
        }
        // The plain box takes the page's place: the App is done with.
        await session.execute(`${markdownIt}\n;window.__markdownIt = markdownit();`);
        const base = [];
        for (let round = 0; round < webKitRoundsFor(size); round++) {
          base.push(
            await session.evaluate("return window.__plainBox('', args[0], (text) => window.__markdownIt.render(text));", [
              text,
            ]),
          );
        }
        report("webkitgtk", `opening ${noteName(size)}, answer -> editable with caret, painted`, median(app),
          MARKDOWN_IT_BASELINE, median(base), OPENING_TARGET);
        console.log(
          `webkitgtk: opening ${noteName(size)}, answer -> every block drawn and laid out (the blocks above ` +
            `the last screens drawn in a few turns after the opening frame): ${median(whole).toFixed(2)} ms vs ${MARKDOWN_IT_BASELINE} ` +
            `${median(base).toFixed(2)} ms = ${(median(whole) / median(base)).toFixed(2)}x (no target)`,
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
