// Typing latency in the editor: time from a real keystroke (keydown) to the
// editor's onChange with the note's new Markdown, as a median over many
// keystrokes, on notes of 10 KB, 100 KB and 1 MB. Printed beside a baseline
// measured in the same browser in the same run: a plain contenteditable
// holding the same rendered note, keydown → input event, which is what the
// browser itself needs to edit a document of that size.
//
// Run: node bench/typing_bench.mjs   (builds the harness page each run)
import { openHarness } from "../ui/browser/editorHarness.mjs";

const KEYSTROKES = Number(process.env.KEYSTROKES ?? 40);
const SIZES = [10_000, 100_000, 1_000_000];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The whole page: today's note holds the sample; time from keydown until the
// keystroke's task is done (a message posted at keydown runs right after it),
// which covers the editor, the Markdown write and the page's own handling.
async function appLatency(page, size) {
  await page.evaluate((bytes) => window.harness.mountAppWithToday(window.harness.sampleNote(bytes)), size);
  await page.waitForSelector(".tiptap-content", { timeout: 600_000 });
  await page.waitForFunction(() => document.activeElement?.classList.contains("tiptap-content"), null, {
    timeout: 600_000,
  });
  await page.evaluate(() => {
    window.__lat = [];
    const channel = new MessageChannel();
    channel.port1.onmessage = () => window.__lat.push(performance.now() - window.__keyAt);
    document.addEventListener(
      "keydown",
      () => {
        window.__keyAt = performance.now();
        channel.port2.postMessage(null);
      },
      true,
    );
  });
  for (let i = 0; i < KEYSTROKES; i++) {
    await page.keyboard.press("a");
    await page.waitForFunction((n) => window.__lat.length > n, i);
  }
  return median(await page.evaluate(() => window.__lat));
}

// Types into a plain contenteditable that holds `html`, caret at the end.
async function baseline(page, html) {
  await page.evaluate((content) => {
    const root = document.getElementById("root");
    window.harness.unmount();
    root.innerHTML = '<div id="plain" contenteditable="true" spellcheck="true"></div>';
    const plain = document.getElementById("plain");
    plain.innerHTML = content;
    window.__lat = [];
    plain.addEventListener("keydown", () => (window.__keyAt = performance.now()), true);
    plain.addEventListener("input", () => window.__lat.push(performance.now() - window.__keyAt));
    plain.focus();
    const range = document.createRange();
    range.selectNodeContents(plain.lastElementChild ?? plain);
    range.collapse(false);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  }, html);
  for (let i = 0; i < KEYSTROKES; i++) await page.keyboard.press("a");
  return median(await page.evaluate(() => window.__lat));
}

async function editorLatency(page, size) {
  await page.evaluate((bytes) => {
    window.harness.mountEditor({ value: window.harness.sampleNote(bytes) });
  }, size);
  await page.waitForSelector(".tiptap-content", { timeout: 600_000 });
  await page.evaluate(() => {
    window.__keyAt = 0;
    document.addEventListener("keydown", () => (window.__keyAt = performance.now()), true);
  });
  // The caret lands at the end of the note once the editor has focus.
  await page.waitForFunction(() => document.activeElement?.classList.contains("tiptap-content"));
  const latencies = [];
  for (let i = 0; i < KEYSTROKES; i++) {
    const before = await page.evaluate(() => window.harness.changes.length);
    await page.keyboard.press("a");
    await page.waitForFunction((n) => window.harness.changes.length > n, before);
    latencies.push(await page.evaluate(() => window.harness.changes.at(-1).at - window.__keyAt));
  }
  const html = await page.evaluate(() => document.querySelector(".tiptap-content").innerHTML);
  return { ms: median(latencies), html };
}

const session = await openHarness();
try {
  for (const size of SIZES) {
    const { ms, html } = await editorLatency(session.page, size);
    const app = await appLatency(session.page, size);
    const base = await baseline(session.page, html);
    const kb = String(size / 1000).padStart(5);
    console.log(
      `typing ${kb} KB note: editor keydown -> onChange median ${ms.toFixed(2)} ms` +
        `  baseline (plain contenteditable, same note, keydown -> input) ${base.toFixed(2)} ms  ratio ${(ms / base).toFixed(2)}`,
    );
    console.log(
      `typing ${kb} KB note: whole page keydown -> keystroke handled median ${app.toFixed(2)} ms` +
        `  baseline ${base.toFixed(2)} ms  ratio ${(app / base).toFixed(2)}`,
    );
  }
} finally {
  await session.close();
}
