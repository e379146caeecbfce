#!/usr/bin/env node
// One search keystroke in the library sidebar, from the key event to the
// frame painted with the filtered tree, with 10,000 notes in 500 folders.
// Runs in headless Chromium on a page built with Vite, and prints the median
// beside a baseline measured in the same run: the same keystrokes into a
// plain input with no tree, which costs only the engine's own input-to-frame
// path.
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const pageModule = join(here, "..", "ui", "browser", "libraryPage.mjs");
const QUERIES = ["meeting", "plan 4", "area-7", "budget review", "garden-3", "zq"];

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

async function main() {
  const { openLibraryPage } = await import(pathToFileURL(pageModule).href);
  const { page, pageErrors, close } = await openLibraryPage();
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
    console.log(
      `library search (10,000 notes, 500 folders), keystroke to painted tree, median of ${tree.length}: ` +
        `${treeMedian.toFixed(1)} ms (p90 ${percentile(tree, 90).toFixed(1)} ms; target 16 ms); ` +
        `baseline plain input ${baselineMedian.toFixed(1)} ms (p90 ${percentile(baseline, 90).toFixed(1)} ms); ` +
        `ratio ${(treeMedian / baselineMedian).toFixed(2)}; rows drawn ${drawnRows}`,
    );
  } finally {
    await close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
