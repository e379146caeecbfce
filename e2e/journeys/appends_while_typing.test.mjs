// Another program appends to today's note just before, or while, the user
// starts a new line in it: every key typed ends in the note, beside the other
// program's line, and no conflict copy is made for additions that do not
// collide. The append lands at a different moment of the page's work each
// try (its watch event, its read, its merge, the merge being drawn, a save
// on its way); the offsets are the moments under test, everything else waits
// for the file written.
import assert from "node:assert/strict";
import { appendFileSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { dateKey, newJourney, onScreen, sleep, waitFor } from "../lib/journey.mjs";

// Milliseconds from the other program's append to the first key of the new
// line: negative, the append comes first.
const OFFSETS = [-120, -90, -70, -60, -55, -50, -45, -40, -30, -20, -10, 0, 15, 30, 60, 100, 160];
const KEY_DELAY_MS = 20;

// A word of its own for each try, so a lost or moved key shows.
const wordOf = (index) =>
  Array.from({ length: 8 }, (_, i) => String.fromCharCode(97 + ((index * 7 + i * 11) % 26))).join("");

describe("a line appended by another program as the user starts a new line", () => {
  let journey;
  const today = dateKey();
  const todayFile = () => journey.path("daily", `${today}.md`);
  const onDisk = () => readFileSync(todayFile(), "utf8");
  // Lines without the spaces Markdown may leave at a line's end.
  const linesOnDisk = () => onDisk().split("\n").map((line) => line.replace(/ +$/, ""));
  const conflictCopies = () => readdirSync(journey.path("daily")).filter((name) => name.startsWith(`${today}-conflict-`));

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.openNotebook();
  });
  after(() => journey?.close());

  test(
    "keeps every key and both lines, in order, with no copy",
    { timeout: 120000 },
    onScreen(
      () => journey,
      async () => {
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        writeFileSync(todayFile(), "Morning notes\n");
        await waitFor(async () => ((await journey.editorText()) ?? "").includes("Morning notes"), {
          what: "the note's text in the editor",
        });
        await journey.key("ctrl+End");
        const userLines = [];
        const otherLines = [];
        for (const [index, offset] of OFFSETS.entries()) {
          const typed = `typed ${wordOf(index)}`;
          const appended = `outside ${index}`;
          const append = () => appendFileSync(todayFile(), `${appended}\n`);
          const typeLine = async () => {
            await journey.key("Return");
            await journey.typeKeys(typed, KEY_DELAY_MS);
          };
          let typing;
          if (offset < 0) {
            append();
            await sleep(-offset);
            typing = typeLine();
          } else {
            typing = typeLine();
            await sleep(offset);
            append();
          }
          await typing;
          userLines.push(typed);
          otherLines.push(appended);
          const tryName = `try ${index} (append ${offset} ms from the first key)`;
          await waitFor(() => linesOnDisk().includes(typed) && linesOnDisk().includes(appended), {
            what: `both lines of ${tryName} in the note on disk`,
            state: onDisk,
          });
          assert.deepEqual(conflictCopies(), [], `${tryName}: no conflict copy; the note holds ${JSON.stringify(onDisk())}`);
        }
        // Each side's lines, in the order written, and nothing typed lost
        // or split; no try's line after a later try's.
        const lines = linesOnDisk();
        assert.deepEqual(lines.filter((line) => line.startsWith("typed")), userLines, onDisk());
        assert.deepEqual(lines.filter((line) => line.startsWith("outside")), otherLines, onDisk());
        const tries = lines
          .map((line) => (line.startsWith("typed") ? userLines.indexOf(line) : otherLines.indexOf(line)))
          .filter((index) => index >= 0);
        assert.deepEqual(tries, [...tries].sort((a, b) => a - b), onDisk());
        assert.equal(lines[0], "Morning notes");
        assert.equal(await journey.errorLine(), null);
        await waitFor(async () => ((await journey.editorText()) ?? "").includes(otherLines.at(-1)), {
          what: "the last appended line in the editor",
        });
      },
    ),
  );
});
