// The library on the real app: a nested folder from the composer, a note
// added from the folder's row, search, renaming the open note from the
// header and deleting the folder; every step checked on disk.
import assert from "node:assert/strict";
import { existsSync, readFileSync, statSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { newJourney, onScreen, waitFor } from "../lib/journey.mjs";

// The titles of the rows the tree shows, folders as "folder:<name>".
const TREE_ROWS = `return [...document.querySelectorAll('.lib-tree .lib-folder-name, .lib-tree .lib-note-title')]
  .map((e) => (e.classList.contains('lib-folder-name') ? 'folder:' : '') + e.textContent.trim());`;

describe("the library", () => {
  let journey;

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.write("notes/groceries.md", "- oat milk\n");
    await journey.openNotebook();
    await journey.clickLabel("Notes");
    await journey.waitForText(".header-title", "Notes");
    await waitFor(async () => (await journey.js(TREE_ROWS)).includes("Groceries"), { what: "the library tree" });
  });
  after(() => journey?.close());

  test(
    'a folder "projects/client" from the composer is created on disk with its parent',
    onScreen(
      () => journey,
      async () => {
        await journey.click(".lib-action-button", "Folder");
        await waitFor(() => journey.js("return document.activeElement?.id === 'new-item-name';"), {
          what: "the composer's field to take the focus",
        });
        await journey.typeKeys("projects/client");
        await journey.click(".composer-actions .primary-button", "Create");
        await waitFor(() => journey.js("return document.querySelector('.composer-modal') === null;"), {
          what: "the composer to close",
        });
        assert.ok(statSync(journey.path("notes/projects/client")).isDirectory());
        await waitFor(async () => (await journey.js(TREE_ROWS)).includes("folder:client"), { what: "the folder rows" });
        assert.deepEqual(await journey.js(TREE_ROWS), ["folder:projects", "folder:client", "Groceries"]);
        assert.equal(await journey.headerTitle(), "Notes");
      },
    ),
  );

  test(
    "a note added from the folder row lives in that folder and takes what is typed",
    onScreen(
      () => journey,
      async () => {
        await journey.clickLabel("Add note in client");
        await journey.waitForText(".header-title", "Untitled");
        await journey.waitForEditor();
        assert.deepEqual(journey.list("notes/projects/client"), ["untitled.md"]);
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in the new note" });
        await journey.typeKeys("Agenda for the kickoff");
        await waitFor(
          () => readFileSync(journey.path("notes/projects/client/untitled.md"), "utf8").trim() === "Agenda for the kickoff",
          { what: "the note's text on disk" },
        );
      },
    ),
  );

  test(
    "search narrows the tree to what matches and its folders",
    onScreen(
      () => journey,
      async () => {
        await journey.clickLabel("Back to notes");
        await journey.waitForText(".header-title", "Notes");
        await journey.click("#library-search");
        await journey.typeKeys("client");
        await waitFor(async () => !(await journey.js(TREE_ROWS)).includes("Groceries"), { what: "the tree to narrow" });
        assert.deepEqual(await journey.js(TREE_ROWS), ["folder:projects", "folder:client", "Untitled"]);
        assert.equal(await journey.text(".lib-header-count"), "3 results found");

        await journey.clickLabel("Clear search");
        await waitFor(async () => (await journey.js(TREE_ROWS)).includes("Groceries"), { what: "the whole tree again" });
        assert.equal(await journey.text(".lib-header-count"), "2 files • 2 folders");
      },
    ),
  );

  test(
    "renaming the open note from the header renames its file",
    onScreen(
      () => journey,
      async () => {
        await journey.click(".lib-note-title", "Untitled");
        await journey.waitForText(".header-title", "Untitled");
        await journey.waitForEditor();
        const box = await journey.js(`const r = document.querySelector('.header-title').getBoundingClientRect();
          return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
        await journey.clickAt(box.x, box.y, { double: true });
        await waitFor(() => journey.js(`return document.activeElement?.getAttribute('aria-label') === 'Rename note';`), {
          what: "the rename field with the focus",
        });
        await journey.typeKeys("Kickoff Agenda");
        await journey.key("Return");
        await journey.waitForText(".header-title", "Kickoff Agenda");
        await waitFor(() => existsSync(journey.path("notes/projects/client/kickoff-agenda.md")), {
          what: "the renamed file",
        });
        assert.deepEqual(journey.list("notes/projects/client"), ["kickoff-agenda.md"]);
        assert.equal(readFileSync(journey.path("notes/projects/client/kickoff-agenda.md"), "utf8").trim(), "Agenda for the kickoff");
        await journey.waitForEditor();
        assert.equal((await journey.editorText()).trim(), "Agenda for the kickoff");
      },
    ),
  );

  test(
    "deleting the folder after confirming removes it and its note from disk",
    onScreen(
      () => journey,
      async () => {
        await journey.clickLabel("Back to notes");
        await journey.waitForText(".header-title", "Notes");
        await journey.clickLabel("Delete folder client");
        await journey.waitForText(".delete-footprint", "Contains 1 note.");
        assert.ok(existsSync(journey.path("notes/projects/client")), "deleted before the confirmation");
        await journey.click(".composer-modal-delete .danger-button", "Delete folder");
        await waitFor(() => journey.js("return document.querySelector('.composer-modal-delete') === null;"), {
          what: "the dialog to close",
        });
        assert.equal(existsSync(journey.path("notes/projects/client")), false);
        assert.deepEqual(journey.list("notes/projects"), []);
        assert.deepEqual(journey.list("notes"), ["groceries.md", "projects"]);
        await waitFor(async () => !(await journey.js(TREE_ROWS)).includes("folder:client"), { what: "the tree to drop it" });
        assert.deepEqual(await journey.js(TREE_ROWS), ["folder:projects", "Groceries"]);
      },
    ),
  );
});
