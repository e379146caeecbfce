// Merging another program's edit into a note with an unsaved edit of its
// own, on a 100 KB note, printed beside opening the same note in the same
// run. Target: at most 0.25x.
//
// Merge: the three texts (the base, the editor's with a word added near the
// start, the disk's with a word added near the end) -> merged, and the
// merged text taken into the open editor keeping the caret (MarkdownEditor
// with keepsView, as the page does), that frame painted. The note has been
// open a while: every block of it is drawn.
// Opening: the open answer reaching the page -> the note editable with the
// caret at its end and that frame painted, through the App (as
// opening_bench.mjs measures it).
//
// Runs in headless Chromium (the harness page). SIZES picks the notes.
// Run: node bench/merge_bench.mjs
import { openHarness } from "../ui/browser/editorHarness.mjs";
import { EDITOR_READY, NOTE_WHOLE, endRunAfter, freshHarnessPage, median, report, timeAppOpening } from "./lib/page_timing.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const SIZES = (process.env.SIZES ?? "100000").split(",").map(Number);
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 300_000);
endRunAfter("merge bench", LIMIT_MS);
const MERGE_TARGET = 0.25;
const noteName = (size) => `${size / 1000} KB note`;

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
    // Another program's edit reaches a note open for a while: every block of
    // it drawn (a long note draws those above its last screens just after
    // opening).
    await page.waitForFunction(NOTE_WHOLE, null, { timeout: 600_000 });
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
    await freshHarnessPage(session.page);
    const openings = [];
    for (let round = 0; round < ROUNDS; round++) openings.push(await timeAppOpening(session.page, size));
    const opened = median(openings);
    await freshHarnessPage(session.page);
    const merged = await merging(session.page, size);
    report("chromium", `merging an edit on each side of a ${noteName(size)} into the open editor, painted`, merged,
      "opening the same note", opened, MERGE_TARGET);
  }
} finally {
  await session.close();
}
