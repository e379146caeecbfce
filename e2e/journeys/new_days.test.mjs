// What a new day starts with, on the real app: the next day, today's note
// is the chosen template with the tasks still open yesterday, on screen and
// on disk, and yesterday's file is left exactly as it was. A day the user
// only looked at stays empty until it becomes today.
import assert from "node:assert/strict";
import { readFileSync, statSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { dateKey, dayHeading, newJourney, onScreen, shiftDays, sleep, waitFor } from "../lib/journey.mjs";

// Moves the page's clock ahead by `arguments[0]` milliseconds: every
// `new Date()` and `Date.now()` of the page reads the later time, as they
// would after midnight. The native half keeps the real clock; the page names
// the day it opens.
const MOVE_PAGE_CLOCK = `const ahead = arguments[0];
  const RealDate = window.__realDate ?? Date;
  window.__realDate = RealDate;
  class MovedDate extends RealDate {
    constructor(...args) {
      if (args.length === 0) super(RealDate.now() + ahead);
      else super(...args);
    }
    static now() {
      return RealDate.now() + ahead;
    }
  }
  window.Date = MovedDate;`;

// "Thursday, December 17, 2026": the template's {{day}}.
function longDay(key) {
  const [y, m, d] = key.split("-").map(Number);
  return new Date(y, m - 1, d).toLocaleDateString("en-US", {
    weekday: "long",
    month: "long",
    day: "numeric",
    year: "numeric",
  });
}

describe("new days", () => {
  let journey;
  const yesterday = dateKey();
  const today = shiftDays(yesterday, 1);
  const yesterdayText = "# Wednesday\n\n- [ ] call the plumber\n  - ask about the boiler\n- [x] pay the rent\n";
  const template = "# {{day}}\n\n## Tasks\n{{tasks}}\n\n## Notes\n";

  before(async () => {
    journey = await newJourney();
    await journey.write(`daily/${yesterday}.md`, yesterdayText);
    await journey.write("notes/templates/day.md", template);
    await journey.start();
    await journey.openNotebook();
  });
  after(() => journey?.close());

  test(
    "the next day starts from the template with yesterday's open task only, and yesterday is untouched",
    onScreen(
      () => journey,
      async () => {
        const yesterdayFile = journey.path("daily", `${yesterday}.md`);
        const yesterdayBytes = readFileSync(yesterdayFile);
        const yesterdayModified = statSync(yesterdayFile).mtimeMs;

        // Both choices are in the settings; the template is picked there.
        await journey.clickLabel("Open settings");
        await journey.waitForText(".header-title", "Settings");
        const newDays = await waitFor(
          () =>
            journey.js(`const section = document.querySelector('section[aria-label="New days"]');
              const select = document.getElementById('day-template');
              if (!section || !select || ![...select.options].some((o) => o.value === 'templates/day')) return null;
              return { text: section.textContent, carry: section.querySelector('input[role="switch"]').checked };`),
          { what: "the new-day settings with the library's notes" },
        );
        assert.match(newDays.text, /New days start from/);
        assert.match(newDays.text, /Bring unfinished tasks to today/);
        assert.equal(newDays.carry, true);
        await journey.js(`const select = document.getElementById('day-template');
          select.focus();
          select.value = 'templates/day';
          select.dispatchEvent(new Event('change', { bubbles: true }));`);
        await waitFor(async () => (await journey.settings())?.dayTemplateNoteId === "templates/day", {
          what: "the template stored in the settings",
        });
        await journey.click(".settings-footer .secondary-button", "Back to note");
        await journey.waitForEditor();

        // Looking at tomorrow creates its file, empty.
        await journey.clickLabel("Plan tomorrow");
        await journey.waitForText(".header-title", dayHeading(today));
        await journey.waitForEditor();
        await waitFor(() => journey.exists(`daily/${today}.md`), { what: "tomorrow's file" });
        assert.equal(await journey.read(`daily/${today}.md`), "");
        assert.equal((await journey.editorText()).trim(), "");

        // The next day: the panel hidden, the page's clock past midnight,
        // the panel shown again.
        await journey.desktop.clickTray();
        await journey.desktop.waitForPanelHidden();
        await journey.js(MOVE_PAGE_CLOCK, 24 * 60 * 60 * 1000);
        await journey.showPanel();
        await journey.waitForText(".header-title", dayHeading(today));
        await journey.waitForEditor();

        const expected = `# ${longDay(today)}\n\n## Tasks\n- [ ] call the plumber\n  - ask about the boiler\n\n## Notes\n`;
        await waitFor(async () => (await journey.read(`daily/${today}.md`)) === expected, {
          what: "today's file started from the template",
        });
        const shown = await waitFor(
          async () => {
            const text = await journey.editorText();
            return text?.includes("call the plumber") ? text : null;
          },
          { what: "today's note on screen" },
        );
        for (const part of [longDay(today), "Tasks", "call the plumber", "ask about the boiler", "Notes"]) {
          assert.ok(shown.includes(part), `the editor shows ${JSON.stringify(part)}: ${JSON.stringify(shown)}`);
        }
        assert.ok(!shown.includes("pay the rent"), "the checked task stays behind");
        assert.ok(!shown.includes("{{"), "no placeholder is left");
        assert.equal(await journey.errorLine(), null);

        // Past an autosave's delay nothing has been written over either day.
        await sleep(1500);
        assert.equal(await journey.read(`daily/${today}.md`), expected);
        assert.ok(readFileSync(yesterdayFile).equals(yesterdayBytes), "yesterday's file is byte for byte the same");
        assert.equal(statSync(yesterdayFile).mtimeMs, yesterdayModified);
      },
    ),
  );
});
