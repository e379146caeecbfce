// Bad input at the edges, on the real app: a note that is not UTF-8, and a
// notebook folder that cannot be written to.
import assert from "node:assert/strict";
import { chmodSync, readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { dateKey, dayHeading, newJourney, onScreen, shiftDays, waitFor } from "../lib/journey.mjs";

describe("bad input at the edges", () => {
  let journey;
  const today = dateKey();
  const yesterday = shiftDays(today, -1);
  // Latin-1 text: "Caf\xe9 notes", with a byte that no UTF-8 text holds.
  const latin1 = Buffer.from([0x43, 0x61, 0x66, 0xe9, 0x20, 0x6e, 0x6f, 0x74, 0x65, 0x73, 0x0a, 0xff]);

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.write(`daily/${yesterday}.md`, latin1);
    await journey.openNotebook();
  });
  after(() => journey?.close());

  test(
    "a note that is not UTF-8 shows the read error and is left as it was",
    onScreen(
      () => journey,
      async () => {
        await journey.clickLabel("Previous day");
        await journey.waitForText(".header-title", dayHeading(yesterday));
        await journey.waitForText(".inline-message.error", "Couldn't read the note: stream did not contain valid UTF-8");
        assert.equal(await journey.js("return document.querySelector('.tiptap-content') === null;"), true);
        await journey.waitForText(".editor-empty-state .empty-kicker", "Nothing selected");

        // Typing where no note is open changes nothing, and going elsewhere
        // writes nothing back.
        await journey.typeKeys("stray");
        await journey.clickLabel("Go to today");
        await journey.waitForText(".header-title", dayHeading(today));
        await journey.waitForEditor();
        assert.equal(await journey.errorLine(), null);
        assert.deepEqual(readFileSync(journey.path("daily", `${yesterday}.md`)), latin1);
      },
    ),
  );

  test(
    "a folder that cannot be written shows the save error, keeps the text, and the next edit saves it all",
    onScreen(
      () => journey,
      async () => {
        const file = journey.path("daily", `${today}.md`);
        assert.equal(readFileSync(file, "utf8"), "");
        chmodSync(journey.path("daily"), 0o555);
        try {
          await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
          await journey.typeKeys("Kept in the editor");
          await journey.waitForText(".inline-message.error", "Couldn't write the note: Permission denied (os error 13)");
          assert.equal((await journey.editorText()).trim(), "Kept in the editor");
          assert.equal(readFileSync(file, "utf8"), "");
        } finally {
          chmodSync(journey.path("daily"), 0o755);
        }

        await journey.typeKeys(", now saved");
        await waitFor(() => readFileSync(file, "utf8").trim() === "Kept in the editor, now saved", {
          what: "the whole text on disk",
        });
        await waitFor(async () => (await journey.errorLine()) === null, { what: "the error line to clear" });
      },
    ),
  );
});
