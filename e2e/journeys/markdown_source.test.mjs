// A note written in another editor, opened and edited on the real app: the
// autosave writes back exactly what was on disk plus the one character typed.
// Nothing the note holds is lost or rewritten on the way (its front matter,
// table, linked badge, reference link and definition, and wrapped lines).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { dateKey, newJourney, onScreen, waitFor } from "../lib/journey.mjs";

// The note ends with its wrapped paragraph, where the caret lands when the
// note is shown (and where Ctrl+End puts it).
const NOTE = `---
title: Trip planning
tags: [travel, summer]
---

# Trip planning

[![Status](https://img.shields.example/badge/status-draft-orange.svg)](https://tracker.example.org/trip)

| Day | Where  |  Night |
|-----|:------:|-------:|
| Fri | Bergen | hostel |
| Sat | Flåm   |  cabin |

Train times are on the [operator's page][timetables]; the budget is in
[\`budget.md\`](./budget.md).

[timetables]: https://rail.example.org/en "Timetables"

Pack light: the ferry takes one bag each,
and the cabin has *no* washer, so two
shirts and the \`merino\` layer will do
`;

const TYPED = ".";

describe("a note written elsewhere", () => {
  let journey;
  const noteFile = () => journey.path("daily", `${dateKey()}.md`);

  before(async () => {
    journey = await newJourney();
    await journey.write(`daily/${dateKey()}.md`, NOTE);
    await journey.start();
    await journey.openNotebook();
  });
  after(() => journey?.close());

  test(
    "typing one character at its end saves the file as it was plus that character",
    onScreen(
      () => journey,
      async () => {
        await waitFor(async () => (await journey.editorText())?.includes("layer will do"), {
          what: "the note in the editor",
        });
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in the note" });
        await journey.key("ctrl+End");
        await journey.typeKeys(TYPED);

        let onDisk = NOTE;
        await waitFor(
          () => {
            onDisk = readFileSync(noteFile(), "utf8");
            return onDisk !== NOTE;
          },
          { ms: 60000, interval: 10, what: "the autosave" },
        );
        const expected = NOTE.replace(/\n$/, `${TYPED}\n`);
        assert.equal(onDisk, expected, "the saved note differs from the original by more than the character typed");
      },
    ),
  );
});

describe("a checklist written elsewhere", () => {
  const CHECKLIST = "Before the trip:\n\n* [ ] book the ferry\n* [x] renew the passport\n";
  let journey;
  const noteFile = () => journey.path("daily", `${dateKey()}.md`);

  before(async () => {
    journey = await newJourney();
    await journey.write(`daily/${dateKey()}.md`, CHECKLIST);
    await journey.start();
    await journey.openNotebook();
  });
  after(() => journey?.close());

  test(
    "a click on a task's box ticks it in the file, and nothing else changes",
    onScreen(
      () => journey,
      async () => {
        await waitFor(async () => (await journey.editorText())?.includes("renew the passport"), {
          what: "the checklist in the editor",
        });
        const box = await journey.js(`const r = document.querySelector('.tiptap-content li input[type=checkbox]').getBoundingClientRect();
          return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
        const panel = await journey.desktop.mappedPanel();
        await journey.x("xdotool", "mousemove", String(panel.x + Math.round(box.x)), String(panel.y + Math.round(box.y)), "click", "1");
        await waitFor(() => readFileSync(noteFile(), "utf8") !== CHECKLIST, { ms: 60000, interval: 10, what: "the autosave" });
        assert.equal(readFileSync(noteFile(), "utf8"), CHECKLIST.replace("* [ ] book", "* [x] book"));
      },
    ),
  );
});
