// The newest thing the user did decides what is on screen. A note being
// created while the user moves on is listed, but never takes the screen
// from where the user went.
//
// The create must still be on its way when the user moves: the slow-disk
// preload (see slow_disk.test.mjs) holds the new file's fsync, so the file
// is on disk while its answer waits, as it does for a moment on any disk.
import assert from "node:assert/strict";
import { existsSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { KELPA } from "../lib/desktop.mjs";
import { newJourney, onScreen, waitFor } from "../lib/journey.mjs";

// The create is held until the test lets it go; this is only the cap.
const FSYNC_HOLD_MS = 120000;
const SHIM = join(dirname(KELPA), "libkelpa-slow-fsync.so");

const NOTE_TITLES = `return [...document.querySelectorAll('.lib-tree .lib-note-title')].map((e) => e.textContent.trim());`;
const IN_NOTES = `const section = document.querySelector('[aria-label="In notes"]');
  return section && [...section.querySelectorAll('.lib-text-hit-title')].map((e) => e.textContent);`;

describe("moving on while a note is being created", { skip: existsSync(SHIM) ? false : `${SHIM} is not built` }, () => {
  let journey;
  let flag;

  before(async () => {
    journey = await newJourney();
    flag = join(journey.dir, "slow-disk");
    journey.envOverrides = { LD_PRELOAD: SHIM, KELPA_SLOW_FSYNC_MS: String(FSYNC_HOLD_MS), KELPA_SLOW_FSYNC_FLAG: flag };
    await journey.start();
    await journey.write("notes/groceries.md", "- oat milk\n");
    await journey.openNotebook();
    await journey.clickLabel("Notes");
    await journey.waitForText(".header-title", "Notes");
    await waitFor(async () => (await journey.js(NOTE_TITLES)).includes("Groceries"), { what: "the library tree" });
  });
  after(() => {
    if (flag) rmSync(flag, { force: true });
    return journey?.close();
  });

  // Holds the disk, runs `start`, and waits until the create of `relative`
  // waits on the disk: it is then on its way to the page, held until the
  // answered function lets the disk go.
  async function whileCreating(relative, start) {
    writeFileSync(flag, "");
    await start();
    await waitFor(() => existsSync(`${flag}.held`), { interval: 5, what: `the create of ${relative} held by the disk` });
    return () => rmSync(flag, { force: true });
  }

  // Waits until the library lists `title`, or is gone from the screen.
  async function untilListedOrGone(title) {
    await waitFor(
      async () => (await journey.headerTitle()) !== "Notes" || (await journey.js(NOTE_TITLES)).includes(title),
      { what: `"${title}" listed` },
    );
  }

  // Waits until every answer the page was waiting for has come (the one
  // worker answers in order, and a text search asked now answers after
  // them), or until the library is gone from the screen.
  async function afterEveryAnswer() {
    if ((await journey.headerTitle()) !== "Notes") return;
    await journey.click("#library-search");
    await journey.typeKeys("oat");
    await waitFor(
      async () => (await journey.headerTitle()) !== "Notes" || (await journey.js(IN_NOTES))?.includes("Groceries"),
      { what: "the answer to a search asked last" },
    );
  }

  test(
    'a click where "Back to notes" is about to appear, right after the composer\'s Enter, keeps the library',
    onScreen(
      () => journey,
      async () => {
        await journey.click(".lib-action-button", "Note");
        await waitFor(() => journey.js("return document.activeElement?.id === 'new-item-name';"), {
          what: "the composer's field to take the focus",
        });
        await journey.typeKeys("Trip ideas");
        // The header's first button: "Back to notes" once the note is open.
        const slot = await journey.js(`const r = document.querySelector('.panel-header .header-side button').getBoundingClientRect();
          return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
        const letGo = await whileCreating("notes/trip-ideas.md", () => journey.key("Return"));
        // The sheet still covers the page: the click closes it.
        await journey.clickAt(slot.x, slot.y);
        await waitFor(() => journey.js("return document.querySelector('.composer-modal') === null;"), {
          what: "the sheet to close",
        });
        letGo();

        // Its title comes from the file's name.
        await untilListedOrGone("Trip Ideas");
        await afterEveryAnswer();
        assert.equal(await journey.headerTitle(), "Notes", "the new note took the screen");
        assert.equal(await journey.js("return document.querySelector('.tiptap-content') === null;"), true);
        await journey.clickLabel("Clear search");
      },
    ),
  );

  test(
    '"Back to notes" while the header\'s Create note is answered shows the library, with the new note listed',
    onScreen(
      () => journey,
      async () => {
        if ((await journey.headerTitle()) !== "Notes") await journey.clickLabel("Back to notes");
        await journey.click(".lib-note-title", "Groceries");
        await journey.waitForText(".header-title", "Groceries");
        await journey.waitForEditor();

        const letGo = await whileCreating("notes/untitled.md", () => journey.clickLabel("Create note"));
        await journey.clickLabel("Back to notes");
        await journey.waitForText(".header-title", "Notes");
        letGo();

        await untilListedOrGone("Untitled");
        await afterEveryAnswer();
        assert.equal(await journey.headerTitle(), "Notes", "the new note took the screen");
        assert.equal(await journey.js("return document.querySelector('.tiptap-content') === null;"), true);
        assert.deepEqual(journey.list("notes"), ["groceries.md", "trip-ideas.md", "untitled.md"]);
      },
    ),
  );
});
