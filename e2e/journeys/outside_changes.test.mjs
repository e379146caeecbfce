// Notes that other programs (a sync, another editor) change while kelpa has
// them: the panel shows what is on disk, and a text kelpa holds is never
// written over the other program's.
import assert from "node:assert/strict";
import { appendFileSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { dateKey, newJourney, onScreen, sleep, waitFor } from "../lib/journey.mjs";

describe("notes changed by other programs", () => {
  let journey;
  const today = dateKey();
  const todayFile = () => journey.path("daily", `${today}.md`);
  const onDisk = () => readFileSync(todayFile(), "utf8");
  const editorHas = async (text) => ((await journey.editorText()) ?? "").includes(text);

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.openNotebook();
  });
  after(() => journey?.close());

  test(
    "a rewrite while the panel is hidden is shown when it opens, and typing saves on top of it",
    onScreen(
      () => journey,
      async () => {
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        await journey.key("Escape");
        await journey.desktop.waitForPanelHidden();
        // Written in place, as a sync does.
        writeFileSync(todayFile(), "Written on the phone\n");
        await journey.showPanel();
        await waitFor(() => editorHas("Written on the phone"), { what: "the phone's text in the editor" });
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        await journey.typeKeys(" and at the desk");
        await waitFor(() => onDisk().includes("Written on the phone and at the desk"), {
          what: "the typing saved on top of the phone's text",
        });
        assert.equal(await journey.errorLine(), null);
      },
    ),
  );

  test(
    "a line appended while the panel is open with nothing unsaved appears in the editor",
    onScreen(
      () => journey,
      async () => {
        await journey.showPanel();
        // Wait until kelpa's own save is done and a moment has passed.
        await waitFor(() => onDisk().includes("and at the desk"), { what: "the last save" });
        await sleep(1000);
        appendFileSync(todayFile(), "\nAppended by a script\n");
        await waitFor(() => editorHas("Appended by a script"), { what: "the appended line in the editor" });
        assert.ok((await journey.editorText()).includes("Written on the phone and at the desk"));
        assert.equal(await journey.errorLine(), null);
      },
    ),
  );

  test(
    "a line appended by another program while the user types at the end joins the note, with no copy",
    onScreen(
      () => journey,
      async () => {
        await journey.showPanel();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        writeFileSync(todayFile(), "Morning notes\n");
        await waitFor(() => editorHas("Morning notes"), { what: "the note's text in the editor" });
        await sleep(1000);
        await journey.key("ctrl+End");
        // The keys arrive, and before their save goes out another program
        // appends a line.
        await journey.typeKeys(" typed at the end", 10);
        appendFileSync(todayFile(), "Appended by a script\n");
        // A space Markdown drops before a line break may stay at the end of
        // the user's line when the other line lands just after it.
        const onDiskTrimmed = () => onDisk().replace(/ +\n/g, "\n");
        await waitFor(() => onDiskTrimmed() === "Morning notes typed at the end\nAppended by a script\n", {
          what: "both edits in the note on disk",
          state: onDisk,
        });
        await waitFor(() => editorHas("Appended by a script"), { what: "the merged text in the editor" });
        assert.ok((await journey.editorText()).includes("Morning notes typed at the end"));
        const copies = readdirSync(journey.path("daily")).filter((name) => name.startsWith(`${today}-conflict-`));
        assert.deepEqual(copies, []);
        assert.equal(await journey.errorLine(), null);
        // Typing carries on at the caret, on the user's line, on top of the
        // merged note.
        await journey.typeKeys("!");
        await waitFor(() => onDiskTrimmed() === "Morning notes typed at the end!\nAppended by a script\n", {
          what: "the next keys saved",
          state: onDisk,
        });
      },
    ),
  );

  test(
    "a rewrite while kelpa holds unsaved edits keeps both texts on disk and says where",
    onScreen(
      () => journey,
      async () => {
        await journey.showPanel();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        await sleep(1000);
        // The keys arrive, and before their save goes out (320 ms after the
        // last one) another program replaces the note.
        await journey.typeKeys(" typed in kelpa", 10);
        writeFileSync(todayFile(), "Replaced by another editor\n");
        await waitFor(async () => ((await journey.errorLine()) ?? "").includes("Another program changed this note"), {
          what: "the conflict message",
        });
        const message = await journey.errorLine();
        assert.equal(onDisk(), "Replaced by another editor\n");
        const copies = readdirSync(journey.path("daily")).filter((name) => name.startsWith(`${today}-conflict-`));
        assert.equal(copies.length, 1, `one conflict copy, found ${copies}`);
        assert.ok(message.includes(`daily/${copies[0]}`), message);
        const kept = readFileSync(journey.path("daily", copies[0]), "utf8");
        assert.ok(kept.includes("typed in kelpa"), kept);
        // The editor now shows what is on disk, and the copy beside the day
        // is the day's other version, waiting to be compared.
        await waitFor(() => editorHas("Replaced by another editor"), { what: "the other editor's text on screen" });
        await waitFor(
          async () =>
            ((await journey.js(`return document.querySelector('.inline-message.versions')?.textContent ?? '';`)) ?? "").includes(
              "This day has another version waiting",
            ),
          { what: "the daily screen's line about the copy" },
        );
      },
    ),
  );

  test(
    "the same word changed on both sides keeps the other program's in the note and kelpa's in a copy",
    onScreen(
      () => journey,
      async () => {
        await journey.showPanel();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        const copiesBefore = readdirSync(journey.path("daily")).filter((name) => name.startsWith(`${today}-conflict-`));
        await sleep(1000);
        await journey.key("ctrl+End");
        await journey.key("BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace");
        await journey.typeKeys("pen", 10);
        writeFileSync(todayFile(), "Replaced by another program\n");
        await waitFor(async () => {
          const copies = readdirSync(journey.path("daily")).filter((name) => name.startsWith(`${today}-conflict-`));
          return copies.length > copiesBefore.length;
        }, { what: "a new conflict copy" });
        const copy = readdirSync(journey.path("daily")).find(
          (name) => name.startsWith(`${today}-conflict-`) && !copiesBefore.includes(name),
        );
        assert.equal(readFileSync(journey.path("daily", copy), "utf8"), "Replaced by another pen\n");
        assert.equal(onDisk(), "Replaced by another program\n");
        await waitFor(async () => ((await journey.errorLine()) ?? "").includes(`daily/${copy}`), {
          what: "the conflict message naming the copy",
        });
        await waitFor(() => editorHas("Replaced by another program"), { what: "the other program's text on screen" });
      },
    ),
  );
});
