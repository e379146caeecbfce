// Searching the days too, from any screen: a word typed into yesterday's
// note is found from today's screen with one key, its result names the day,
// and a click opens yesterday with the word selected; Escape from the
// search goes back where the user was.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { dateKey, dayHeading, newJourney, onScreen, shiftDays, waitFor } from "../lib/journey.mjs";

const IN_NOTES = `const section = document.querySelector('[aria-label="In notes"]');
  return section && [...section.querySelectorAll('.lib-text-hit')].map((hit) => ({
    title: hit.querySelector('.lib-text-hit-title')?.textContent,
    marked: [...hit.querySelectorAll('mark')].map((m) => m.textContent),
  }));`;
const SELECTION = "return window.getSelection()?.toString() ?? '';";

// "Tuesday, December 15, 2026"
function fullDate(key) {
  const [y, m, d] = key.split("-").map(Number);
  return new Date(y, m - 1, d).toLocaleDateString("en-US", { weekday: "long", month: "long", day: "numeric", year: "numeric" });
}

describe("searching the days", () => {
  let journey;
  const today = dateKey();
  const yesterday = shiftDays(today, -1);

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.openNotebook();
  });
  after(() => journey?.close());

  test(
    "a word typed into yesterday's note is found from today's screen and opens yesterday with it selected",
    onScreen(
      () => journey,
      async () => {
        await journey.clickLabel("Previous day");
        await journey.waitForText(".header-title", dayHeading(yesterday));
        await journey.waitForEditor();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in yesterday's note" });
        await journey.typeKeys("Remember the quokka photos");
        await waitFor(() => {
          try {
            return readFileSync(journey.path("daily", `${yesterday}.md`), "utf8").includes("quokka");
          } catch {
            return false;
          }
        }, { what: "yesterday's note saved" });

        await journey.clickLabel("Go to today");
        await journey.waitForText(".header-title", dayHeading(today));
        await journey.waitForEditor();
        await journey.key("ctrl+f");
        await journey.waitForText(".header-title", "Notes");
        await waitFor(() => journey.js("return document.activeElement?.id === 'library-search'"), {
          what: "the search field focused",
        });
        // Escape goes back where the user was.
        await journey.key("Escape");
        await journey.waitForText(".header-title", dayHeading(today));

        await journey.key("ctrl+f");
        await waitFor(() => journey.js("return document.activeElement?.id === 'library-search'"), {
          what: "the search field focused again",
        });
        await journey.typeKeys("QUOKKA");
        await waitFor(async () => (await journey.js(IN_NOTES)) !== null, { what: 'the "In notes" section' });
        assert.deepEqual(await journey.js(IN_NOTES), [{ title: fullDate(yesterday), marked: ["quokka"] }]);

        await journey.click(".lib-text-hit-title", fullDate(yesterday));
        await journey.waitForText(".header-title", dayHeading(yesterday));
        await journey.waitForEditor();
        await waitFor(async () => (await journey.js(SELECTION)) === "quokka", { what: "the match selected" });
      },
    ),
  );
});
