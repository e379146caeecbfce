// Showing another day with a large library beside the same with an empty
// one: the median time from a click on "Previous day" (or "Next day") to
// that day's note painted in the editor, on the real kelpa. Target: with
// 100,000 library notes in 5,000 folders, at most 1.2x the empty library's.
//
// One kelpa, two notebooks with the same daily notes, taken in turn through
// the page's settings (as a user switching folders would). The click and
// the wait for the painted frame both run inside the page, so WebDriver's
// round trips stay out of the figure. NOTES and FOLDERS change the size.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { dateKey, dayHeading, newJourney, shiftDays, sleep } from "../e2e/lib/journey.mjs";
import { FRAME_TIMER, median, report } from "./lib/page_timing.mjs";

const NOTES = Number(process.env.NOTES ?? 100_000);
const FOLDERS = Number(process.env.FOLDERS ?? 5_000);
const ROUNDS = Number(process.env.ROUNDS ?? 10);
const DAYS = 3;

// Clicks the header's day button `label`, and answers the time until the
// day `heading` shows `marker` in the editor, painted.
const SWITCH = `
  const [label, heading, marker] = args;
  const start = performance.now();
  document.querySelector('button[aria-label="' + label + '"]').click();
  for (;;) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const title = document.querySelector('.header-title')?.textContent;
    const host = document.querySelector('.tiptap-editor-host');
    const text = document.querySelector('.tiptap-content')?.innerText ?? '';
    if (title === heading && host && !host.classList.contains('is-loading') && text.includes(marker)) break;
    if (performance.now() - start > 30000) throw new Error('the day never showed: ' + title);
  }
  return window.__frameTimer.afterPaint(start);
`;

async function writeDays(journey, notebook) {
  const today = dateKey();
  for (let back = 0; back < DAYS; back++) {
    const key = shiftDays(today, -back);
    await journey.write(join(notebook, "daily", `${key}.md`), `# Day ${key}\n\nmarker-${key}\n`);
  }
}

function writeLibrary(notesFolder) {
  const perFolder = Math.ceil(NOTES / FOLDERS);
  let written = 0;
  for (let f = 0; f < FOLDERS && written < NOTES; f++) {
    const folder = join(notesFolder, `area-${Math.floor(f / 100)}`, `folder-${f}`);
    mkdirSync(folder, { recursive: true });
    for (let n = 0; n < perFolder && written < NOTES; n++, written++) {
      writeFileSync(join(folder, `note-${n}.md`), `# Note ${f}.${n}\n\nSome text of note ${written}.\n`);
    }
  }
}

// The times to show a day, stepping back and forth between today and the
// day before.
async function timeDaySwitches(journey, notebook) {
  await journey.useSettings({ notebookPath: notebook });
  await journey.waitForEditor();
  await journey.js(FRAME_TIMER);
  // The listing fetched beside the first day has time to finish.
  await sleep(5000);
  const today = dateKey();
  const samples = [];
  for (let round = -1; round < ROUNDS; round++) {
    for (const [label, key] of [["Previous day", shiftDays(today, -1)], ["Next day", today]]) {
      const ms = await journey.session.evaluate(SWITCH, [label, dayHeading(key), `marker-${key}`]);
      if (round >= 0) samples.push(ms);
    }
  }
  return samples;
}

const journey = await newJourney();
try {
  // The journey's notebook folder is the app user's; the large library is
  // only read, so it may belong to the runner.
  const empty = journey.path("empty");
  const large = journey.path("large");
  await writeDays(journey, "empty");
  await writeDays(journey, "large");
  await journey.write("empty/notes/.keep", "");
  const started = Date.now();
  writeLibrary(join(large, "notes"));
  console.error(`day_switch: wrote ${NOTES} notes in ${FOLDERS} folders in ${((Date.now() - started) / 1000).toFixed(1)} s`);

  await journey.start();
  await journey.showPanel();
  // Each notebook twice, in turn, so that warming up and a busy moment of
  // the shared machine fall on both.
  const emptyTimes = [];
  const largeTimes = [];
  for (let pass = 0; pass < 2; pass++) {
    emptyTimes.push(...(await timeDaySwitches(journey, empty)));
    largeTimes.push(...(await timeDaySwitches(journey, large)));
  }
  const emptyMs = median(emptyTimes);
  const largeMs = median(largeTimes);
  report("webkit", `showing another day with ${NOTES} library notes`, largeMs, "an empty library", emptyMs, 1.2);
} finally {
  await journey.close();
}
