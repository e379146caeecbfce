// Merging another program's edit into a note with an unsaved edit of its
// own, on a 100 KB note, printed beside opening the same note in the same
// run. Target: at most 0.25x.
//
// Merge: the three texts (the base, the editor's with a word added near the
// start, the disk's with a word added near the end) -> merged, and the
// merged text taken into the open editor keeping the caret (MarkdownEditor
// with keepsView, as the page does), that frame painted.
// Opening: the open answer reaching the page -> the note editable with the
// caret at its end and that frame painted, through the App (as
// opening_bench.mjs measures it).
//
// Runs in headless Chromium (the harness page). SIZES picks the notes.
// Run: node bench/merge_bench.mjs
import { openHarness } from "../ui/browser/editorHarness.mjs";
import { descendantsOf, signalProcess } from "../e2e/lib/processes.mjs";
import { EDITOR_READY, FRAME_TIMER, median, report } from "./lib/page_timing.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const SIZES = (process.env.SIZES ?? "100000").split(",").map(Number);
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 300_000);
setTimeout(() => {
  console.log(`merge bench: stopped after ${LIMIT_MS / 1000} s; figures not printed above are missing`);
  for (const pid of descendantsOf(process.pid)) signalProcess(pid, "SIGKILL");
  process.exit(0);
}, LIMIT_MS).unref();
const MERGE_TARGET = 0.25;
const noteName = (size) => `${size / 1000} KB note`;

async function freshPage(page) {
  await page.reload();
  await page.waitForFunction(() => Boolean(window.harness));
  await page.evaluate(FRAME_TIMER);
  await page.evaluate((ready) => (window.__editorReady = ready), EDITOR_READY);
}

async function opening(page, size) {
  const times = [];
  for (let round = 0; round < ROUNDS; round++) {
    times.push(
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
  }
  return median(times);
}

// The editor's text with a word added at about `share` of the way through.
const EDITS = `
  window.__withWord = (text, share, word) => {
    const at = text.indexOf(" ", Math.floor(text.length * share));
    return text.slice(0, at) + " " + word + text.slice(at);
  };`;

async function merging(page, size) {
  await page.evaluate(EDITS);
  const times = [];
  for (let round = 0; round < ROUNDS; round++) {
    await page.evaluate((bytes) => {
      const base = window.harness.sampleNote(bytes);
      window.__texts = { base, ours: window.__withWord(base, 0.1, "mine"), theirs: window.__withWord(base, 0.9, "phone") };
      window.harness.mountEditor({ value: window.__texts.ours });
    }, size);
    await page.waitForFunction(EDITOR_READY, null, { timeout: 600_000 });
    times.push(
      await page.evaluate(() => {
        const { base, ours, theirs } = window.__texts;
        const content = document.querySelector(".tiptap-content");
        const start = performance.now();
        const merged = window.harness.mergeTexts(base, ours, theirs);
        if (merged.kind !== "merged") throw new Error("the sample edits did not merge");
        window.harness.setEditorProps({ value: merged.text, keepsView: true });
        return new Promise((resolve) => {
          const poll = () => {
            if (!content.textContent.includes("phone")) return requestAnimationFrame(poll);
            window.__frameTimer.afterPaint(start).then(resolve);
          };
          poll();
        });
      }),
    );
    await page.evaluate(() => window.harness.unmount());
  }
  return median(times);
}

const session = await openHarness();
try {
  for (const size of SIZES) {
    await freshPage(session.page);
    const opened = await opening(session.page, size);
    await freshPage(session.page);
    const merged = await merging(session.page, size);
    report("chromium", `merging an edit on each side of a ${noteName(size)} into the open editor, painted`, merged,
      "opening the same note", opened, MERGE_TARGET);
  }
} finally {
  await session.close();
}
