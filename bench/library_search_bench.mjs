#!/usr/bin/env node
// The library sidebar at 100,000 notes in 5,000 folders, in headless
// Chromium on a page built with Vite, each figure beside a baseline measured
// in the same run:
//  - one search keystroke, from the key event to the frame painted with the
//    filtered tree (target 16 ms), beside the same keystrokes into a plain
//    input with no tree, which costs only the engine's own input-to-frame
//    path;
//  - scrolling the whole tree from top to bottom, a new stretch of rows each
//    frame (target 60 frames a second), beside the engine's own frame rate
//    with nothing to draw.
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const pageModule = join(here, "..", "ui", "browser", "libraryPage.mjs");
const QUERIES = ["meeting", "plan 4", "area-7", "budget review", "garden-3", "zq"];
const NOTES = 100_000;
const AREAS = 500;
// Frames the scroll through the whole tree takes.
const SCROLL_FRAMES = 600;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

async function typeAndErase(page, selector, kind, text) {
  const keys = [...text, ...Array.from(text, () => "Backspace")];
  for (const key of keys) {
    const before = await page.evaluate((k) => window.benchSamples[k].length, kind);
    await page.press(selector, key);
    await page.waitForFunction(([k, n]) => window.benchSamples[k].length > n, [kind, before]);
  }
}

// The time between frames while `step` runs once before each frame, until
// it says it is done.
function frameTimes(page, kind, frames) {
  return page.evaluate(
    ([what, count]) =>
      new Promise((resolve) => {
        const section = document.querySelector(".library-view");
        const stride = (section.scrollHeight - section.clientHeight) / count;
        section.scrollTop = 0;
        const times = [];
        let last = 0;
        const frame = (now) => {
          if (last) times.push(now - last);
          last = now;
          if (times.length >= count) return resolve(times);
          if (what === "tree") section.scrollTop = Math.round((times.length + 1) * stride);
          requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }),
    [kind, frames],
  );
}

// Frames drawn over the time they took: a frame missed counts as the gap it
// left.
const framesPerSecond = (times) => (1000 * times.length) / times.reduce((sum, ms) => sum + ms, 0);

async function main() {
  const { openLibraryPage } = await import(pathToFileURL(pageModule).href);
  const { page, pageErrors, close } = await openLibraryPage({ notes: NOTES, areas: AREAS });
  try {
    // Warm the engine and the page's code paths before measuring.
    await typeAndErase(page, "#baseline-input", "baseline", "warm");
    await typeAndErase(page, "#library-search", "tree", "warm");
    await page.evaluate(() => {
      window.benchSamples.tree.length = 0;
      window.benchSamples.baseline.length = 0;
    });

    // Alternate the two, so a change in the machine's load touches both.
    for (const query of QUERIES) {
      await typeAndErase(page, "#baseline-input", "baseline", query);
      await typeAndErase(page, "#library-search", "tree", query);
    }
    if (pageErrors.length > 0) throw pageErrors[0];

    const drawnRows = await page.evaluate(() => document.querySelectorAll(".lib-note-row, .lib-folder-row").length);
    const { tree, baseline } = await page.evaluate(() => window.benchSamples);
    const treeMedian = median(tree);
    const baselineMedian = median(baseline);
    const [listedNotes, listedFolders] = [NOTES.toLocaleString("en"), (AREAS * 10).toLocaleString("en")];
    console.log(
      `library search (${listedNotes} notes, ${listedFolders} folders), keystroke to painted tree, median of ${tree.length}: ` +
        `${treeMedian.toFixed(1)} ms (p90 ${percentile(tree, 90).toFixed(1)} ms; target 16 ms); ` +
        `baseline plain input ${baselineMedian.toFixed(1)} ms (p90 ${percentile(baseline, 90).toFixed(1)} ms); ` +
        `ratio ${(treeMedian / baselineMedian).toFixed(2)}; rows drawn ${drawnRows}`,
    );

    // The whole tree again (an empty filter), scrolled top to bottom.
    await page.fill("#library-search", "");
    await page.waitForFunction(() => document.querySelectorAll(".lib-note-row").length > 0);
    const idle = await frameTimes(page, "idle", 120);
    const scrolled = await frameTimes(page, "tree", SCROLL_FRAMES);
    if (pageErrors.length > 0) throw pageErrors[0];
    const slow = scrolled.filter((ms) => ms > 1000 / 60 + 2).length;
    console.log(
      `library scroll (${listedNotes} notes), the whole tree in ${scrolled.length} frames: ` +
        `${framesPerSecond(scrolled).toFixed(1)} frames a second (p90 frame ${percentile(scrolled, 90).toFixed(1)} ms; ` +
        `${slow} frames over 18.7 ms; target 60); baseline the engine with nothing to draw ` +
        `${framesPerSecond(idle).toFixed(1)} frames a second; ratio ${(framesPerSecond(scrolled) / framesPerSecond(idle)).toFixed(2)}`,
    );
  } finally {
    await close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
