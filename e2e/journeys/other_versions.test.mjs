// Conflict copies sync tools leave beside a note, on the real app: shown
// with their note (a mark in the library, a line on the daily screen), and
// each of the four choices carried out with nothing lost on the way. One
// table of the tools' names serves every journey.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { dateKey, newJourney, onScreen, waitFor } from "../lib/journey.mjs";

const COPY_NAMES = {
  syncthing: (stem) => `${stem}.sync-conflict-20261216-101500-7ZP3HXE.md`,
  nextcloud: (stem) => `${stem} (conflicted copy 2026-12-16 101500).md`,
  dropbox: (stem) => `${stem} (Ana's conflicted copy 2026-12-16).md`,
};

const TREE_TITLES = `return [...document.querySelectorAll('.lib-tree .lib-note-title')].map((e) => e.textContent.trim());`;
const MARKS = `return [...document.querySelectorAll('.lib-tree .lib-note-versions')].map((e) => e.textContent.trim());`;

describe("other versions a sync left beside a note", () => {
  let journey;
  const today = dateKey();
  const dayFile = () => journey.path("daily", `${today}.md`);
  const notice = () => journey.js(`return document.querySelector('.inline-message.versions')?.textContent ?? null;`);

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.write("notes/plan.md", "# Plan\n\nShip it.\n");
    for (const name of Object.values(COPY_NAMES)) await journey.write(`notes/${name("plan")}`, "# Plan\n\nShip it.\n\nOn Friday.\n");
    await journey.write(`daily/${today}.md`, "Morning\n");
    await journey.openNotebook();
  });
  after(() => journey?.close());

  test(
    "each tool's copy beside a library note is a mark on the note, not a note of its own",
    onScreen(
      () => journey,
      async () => {
        await journey.clickLabel("Notes");
        await journey.waitForText(".header-title", "Notes");
        await waitFor(async () => (await journey.js(TREE_TITLES)).includes("Plan"), { what: "the library tree" });
        assert.deepEqual(await journey.js(TREE_TITLES), ["Plan"]);
        assert.deepEqual(await journey.js(MARKS), ["3 other versions"]);
        await journey.click(".lib-note-item", /Plan/);
        await waitFor(async () => ((await notice()) ?? "").includes("This note has 3 other versions waiting"), {
          what: "the note's line about its other versions",
        });
      },
    ),
  );

  // Each choice over a copy of today's note, named by each tool in turn.
  const CHOICES = [
    ["Merge it in", "syncthing", () => ({ day: "Morning\nOn the laptop\n", kept: null })],
    ["Take the other text", "nextcloud", () => ({ day: "Morning\nOn the laptop\n", kept: null })],
    ["Keep this note's text", "dropbox", () => ({ day: "Morning\n", kept: null })],
    ["Keep it as its own note", "syncthing", () => ({ day: "Morning\n", kept: "Morning\nOn the laptop\n" })],
  ];
  for (const [button, tool, expected] of CHOICES) {
    test(
      `today's note with a ${tool} copy: "${button}" leaves the chosen text and removes the copy`,
      onScreen(
        () => journey,
        async () => {
          await journey.showPanel();
          await journey.hidePanelWithEscape();
          writeFileSync(dayFile(), "Morning\n");
          const copy = journey.path("daily", COPY_NAMES[tool](today));
          writeFileSync(copy, "Morning\nOn the laptop\n");
          await journey.showPanel();
          await waitFor(async () => ((await notice()) ?? "").includes("This day has another version waiting"), {
            what: "the daily screen's line about another version",
          });
          await journey.compareOtherVersion();
          assert.ok((await journey.text(".other-version-diff")).includes("On the laptop"));
          await journey.click(".other-version-actions button", button);
          await waitFor(() => !existsSync(copy), { what: "the copy removed" });
          const { day, kept } = expected();
          assert.equal(readFileSync(dayFile(), "utf8"), day);
          if (kept) {
            const keptName = `${today} (other version).md`;
            assert.equal(readFileSync(journey.path("notes", keptName), "utf8"), kept);
          }
          await waitFor(async () => (await notice()) === null, { what: "the line about the other version gone" });
          await waitFor(async () => ((await journey.editorText()) ?? "").includes(day.trim().split("\n").pop()), {
            what: "the day's text in the editor",
          });
          assert.deepEqual(
            readdirSync(journey.path("daily")).filter((name) => name.includes("conflict")),
            [],
          );
        },
      ),
    );
  }

  // Each choice over a copy of a library note, the tools taken in another
  // order, so each tool's name meets both kinds of note.
  const TRIP = "# Trip\n\nPack.\n";
  const TRIP_ELSEWHERE = "# Trip\n\nPack.\n\nBook the train.\n";
  const LIBRARY_CHOICES = [
    ["Merge it in", "dropbox", { note: TRIP_ELSEWHERE, kept: null }],
    ["Take the other text", "syncthing", { note: TRIP_ELSEWHERE, kept: null }],
    ["Keep this note's text", "nextcloud", { note: TRIP, kept: null }],
    ["Keep it as its own note", "dropbox", { note: TRIP, kept: TRIP_ELSEWHERE }],
  ];
  for (const [button, tool, expected] of LIBRARY_CHOICES) {
    test(
      `a library note with a ${tool} copy: "${button}" leaves the chosen text and removes the copy`,
      onScreen(
        () => journey,
        async () => {
          await journey.showPanel();
          await journey.hidePanelWithEscape();
          const noteFile = journey.path("notes", "trip.md");
          const keptFile = journey.path("notes", "trip (other version).md");
          writeFileSync(noteFile, TRIP);
          const copy = journey.path("notes", COPY_NAMES[tool]("trip"));
          writeFileSync(copy, TRIP_ELSEWHERE);
          await journey.showPanel();
          await journey.clickLabel("Notes");
          await journey.waitForText(".header-title", "Notes");
          await journey.click(".lib-note-item", /Trip/);
          await waitFor(async () => ((await notice()) ?? "").includes("another version waiting"), {
            what: "the note's line about its other version",
          });
          await journey.compareOtherVersion();
          assert.ok((await journey.text(".other-version-diff")).includes("Book the train"));
          await journey.click(".other-version-actions button", button);
          await waitFor(() => !existsSync(copy), { what: "the copy removed" });
          assert.equal(readFileSync(noteFile, "utf8"), expected.note);
          if (expected.kept) assert.equal(readFileSync(keptFile, "utf8"), expected.kept);
          else assert.equal(existsSync(keptFile), false);
          await waitFor(async () => (await notice()) === null, { what: "the line about the other version gone" });
          await waitFor(async () => ((await journey.editorText()) ?? "").includes(expected.note.trim().split("\n").pop()), {
            what: "the note's text in the editor",
          });
          const left = readdirSync(journey.path("notes")).filter((name) => name.startsWith("trip") && name !== "trip.md");
          assert.deepEqual(left, expected.kept ? ["trip (other version).md"] : []);
        },
      ),
    );
  }
});
