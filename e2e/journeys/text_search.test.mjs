// Full-text search on the real app: a word that is only in a note's text
// shows that note under "In notes", and a click opens it at the match.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { newJourney, onScreen, waitFor } from "../lib/journey.mjs";

const TREE_ROWS = `return [...document.querySelectorAll('.lib-tree .lib-folder-name, .lib-tree .lib-note-title')]
  .map((e) => (e.classList.contains('lib-folder-name') ? 'folder:' : '') + e.textContent.trim());`;
const IN_NOTES = `const section = document.querySelector('[aria-label="In notes"]');
  return section && [...section.querySelectorAll('.lib-text-hit')].map((hit) => ({
    title: hit.querySelector('.lib-text-hit-title')?.textContent,
    folder: hit.querySelector('.lib-text-hit-folder')?.textContent ?? '',
    marked: [...hit.querySelectorAll('mark')].map((m) => m.textContent),
  }));`;
const SELECTION = "return window.getSelection()?.toString() ?? '';";

// Enough lines before the match that it starts below the panel's fold.
const LONG_NOTE = `# Trip\n\n${Array.from({ length: 60 }, (_, i) => `Line ${i + 1} of the packing list.`).join("\n\n")}\n\nPay the Straße toll at the border.\n`;

describe("full-text search", () => {
  let journey;

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.write("notes/groceries.md", "- oat milk\n");
    await journey.write("notes/travel/trip.md", LONG_NOTE);
    await journey.openNotebook();
    await journey.clickLabel("Notes");
    await journey.waitForText(".header-title", "Notes");
    await waitFor(async () => (await journey.js(TREE_ROWS)).includes("Groceries"), { what: "the library tree" });
  });
  after(() => journey?.close());

  test(
    'a word only in a note\'s text shows the note under "In notes", and a click opens it at the match',
    onScreen(
      () => journey,
      async () => {
        await journey.click("#library-search");
        await journey.typeKeys("STRASSE");
        await waitFor(async () => (await journey.js(IN_NOTES)) !== null, { what: 'the "In notes" section' });
        assert.deepEqual(await journey.js(IN_NOTES), [{ title: "Trip", folder: "travel", marked: ["Straße"] }]);
        // No title or folder holds the word.
        assert.deepEqual(await journey.js(TREE_ROWS), []);

        await journey.click(".lib-text-hit-title", "Trip");
        await journey.waitForText(".header-title", "Trip");
        await journey.waitForEditor();
        await waitFor(async () => (await journey.js(SELECTION)) === "Straße", { what: "the match selected" });
        const inView = await journey.js(`const range = window.getSelection().getRangeAt(0).getBoundingClientRect();
          const shell = document.querySelector('.tiptap-scroll-shell').getBoundingClientRect();
          return range.top >= shell.top && range.bottom <= shell.bottom && shell.top >= 0;`);
        assert.equal(inView, true, "the match is scrolled into view");
      },
    ),
  );
});
