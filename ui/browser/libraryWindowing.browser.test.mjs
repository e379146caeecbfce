// The sidebar draws only the rows near the visible part of a long library.
// These checks run in a real engine with the real stylesheet, where row
// heights and margins are laid out for real: wherever the user scrolls, the
// visible part is filled with rows and the scroll range does not jump.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { openLibraryPage } from "./libraryPage.mjs";

let harness;
before(async () => {
  harness = await openLibraryPage({ minify: false });
});
after(async () => {
  await harness?.close();
});

// Scrolls the sidebar to a fraction of its range and reports, after the
// view has caught up, the longest run of visible pixels (top to bottom, in
// one column) not covered by a row, and the scroll range.
async function scrollAndInspect(fraction) {
  return harness.page.evaluate(async (f) => {
    const section = document.querySelector(".library-view");
    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    section.scrollTop = f * (section.scrollHeight - section.clientHeight);
    for (let i = 0; i < 4; i++) await nextFrame();
    const box = section.getBoundingClientRect();
    const tree = document.querySelector(".lib-tree").getBoundingClientRect();
    const top = Math.max(box.top, tree.top + 8);
    const bottom = Math.min(box.bottom, tree.bottom - 12);
    let longestGap = 0;
    let gap = 0;
    for (let y = top; y < bottom; y += 2) {
      const hit = document.elementFromPoint(box.left + 80, y);
      const covered = hit?.closest(".lib-note-row, .lib-folder-row");
      gap = covered ? 0 : gap + 2;
      longestGap = Math.max(longestGap, gap);
    }
    const titles = [...document.querySelectorAll(".lib-note-title")].map((e) => e.textContent);
    return { longestGap, scrollHeight: section.scrollHeight, drawn: titles.length, lastTitle: titles.at(-1) };
  }, fraction);
}

test("wherever the long library is scrolled, the view is filled with rows", async () => {
  const heights = [];
  for (const fraction of [0, 0.13, 0.5, 0.77, 0.999, 1]) {
    const view = await scrollAndInspect(fraction);
    // Folder children blocks have a few pixels of margin; a missing row is 30 or more.
    assert.ok(view.longestGap < 12, `a gap of ${view.longestGap}px at ${fraction}`);
    assert.ok(view.drawn < 200, `${view.drawn} rows drawn at ${fraction}`);
    heights.push(view.scrollHeight);
  }
  const spread = Math.max(...heights) - Math.min(...heights);
  assert.ok(spread < heights[0] * 0.01, `scroll range moved by ${spread}px while scrolling`);
  assert.deepEqual(harness.pageErrors, []);
});

test("the bottom of the range shows the last note of the library", async () => {
  const expected = await harness.page.evaluate(() => window.benchLastTopLevelTitle);
  const view = await scrollAndInspect(1);
  assert.equal(view.lastTitle, expected);
});

test("after a search and clearing it, the top of the tree is drawn again", async () => {
  const { page } = harness;
  await scrollAndInspect(0.6);
  await page.fill("#library-search", "meeting");
  await page.fill("#library-search", "");
  const view = await scrollAndInspect(0);
  assert.ok(view.longestGap < 12, `a gap of ${view.longestGap}px`);
  const first = await page.evaluate(() => document.querySelector(".lib-folder-name").textContent);
  assert.match(first, /^area-0-/);
});
