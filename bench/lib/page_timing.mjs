// In-page timing shared by the typing and opening benchmarks: the same code
// runs in Chromium and in the real web view, and on both sides of each
// figure, so a ratio compares like with like.

import { descendantsOf, signalProcess } from "../../e2e/lib/processes.mjs";

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// One figure beside its baseline, as "value vs baseline = ratio (target)".
export function report(engine, what, value, baseName, base, target) {
  const ratio = value / base;
  // Two significant digits for a small ratio, so that one far under its
  // target does not print as 0.00x.
  const shown = ratio < 0.1 ? ratio.toPrecision(2) : ratio.toFixed(2);
  console.log(
    `${engine}: ${what}: ${value.toFixed(2)} ms vs ${baseName} ${base.toFixed(2)} ms = ${shown}x ` +
      `(target <= ${target}x, ${ratio <= target ? "within" : "ABOVE"})`,
  );
}

// `__frameTimer.arm()` times keydown -> next painted frame for every key.
// `__frameTimer.afterPaint(start)` resolves with the time from `start` to the
// next painted frame: the task after the next animation frame runs once that
// frame has been painted. Called inside an animation frame callback,
// `thisFramePainted(start)` resolves once that frame has been painted (a
// frame asked for from inside one is the frame after it).
export const FRAME_TIMER = `
  if (!window.__frameTimer) {
    const thisFramePainted = (start) =>
      new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now() - start);
        channel.port2.postMessage(null);
      });
    const afterPaint = (start) => new Promise((resolve) => requestAnimationFrame(() => thisFramePainted(start).then(resolve)));
    window.__frameTimer = {
      samples: [],
      afterPaint,
      thisFramePainted,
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
// at its end; resolves with the time that took up to the painted frame. When
// `markdown` is given, it is rendered by `render` (markdown-it) first, as
// part of the time.
export const PLAIN_BOX = `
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
export const EDITOR_READY = `(() => {
    const host = document.querySelector(".tiptap-editor-host");
    const content = document.querySelector(".tiptap-content");
    return Boolean(host && content && !host.classList.contains("is-loading") && content.isContentEditable &&
      document.activeElement === content && getSelection().rangeCount > 0 &&
      content.contains(getSelection().anchorNode));
  })()`;

// Whether every block of the open note is drawn and laid out: a long note
// opens with only its last screens so and draws the rest within moments.
export const NOTE_WHOLE = `(document.querySelector(".tiptap-content > .is-deferred-block") === null)`;

export function localDateKey(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

// Whatever happens, a benchmark's run ends after `limitMs`: the figures
// printed so far stand, a line says which are missing, and every program
// it started is ended with it.
export function endRunAfter(name, limitMs) {
  setTimeout(() => {
    console.log(`${name}: stopped after ${limitMs / 1000} s; figures not printed above are missing`);
    for (const pid of descendantsOf(process.pid)) signalProcess(pid, "SIGKILL");
    process.exit(0);
  }, limitMs).unref();
}

// The harness page reloaded, with the in-page timers installed (and the
// plain-box baseline, when asked).
export async function freshHarnessPage(page, { plainBox = false } = {}) {
  await page.reload();
  await page.waitForFunction(() => Boolean(window.harness));
  await page.evaluate(FRAME_TIMER);
  if (plainBox) await page.evaluate(PLAIN_BOX);
  await page.evaluate((ready) => (window.__editorReady = ready), EDITOR_READY);
}

// One opening of a sample note of `size` bytes through the App on the
// harness page: the open answer reaching the page -> the note editable with
// the caret at its end and that frame painted. The App is unmounted after.
export async function timeAppOpening(page, size) {
  const ms = await page.evaluate(async (bytes) => {
    const text = window.harness.sampleNote(bytes);
    const answered = window.harness.timeOpenAnswer();
    window.harness.mountAppWithToday(text);
    const start = await answered;
    // Checked in each frame before it is painted: the first frame that finds
    // the note ready is the one that shows it.
    return new Promise((resolve) => {
      const poll = () => {
        if (!eval(window.__editorReady)) return requestAnimationFrame(poll);
        window.__frameTimer.thisFramePainted(start).then(resolve);
      };
      requestAnimationFrame(poll);
    });
  }, size);
  await page.evaluate(() => window.harness.unmount());
  return ms;
}
