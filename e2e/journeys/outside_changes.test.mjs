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
        const copies = readdirSync(journey.path("notes")).filter((name) => name.startsWith(`${today}-conflict-`));
        assert.equal(copies.length, 1, `one conflict copy, found ${copies}`);
        assert.ok(message.includes(`notes/${copies[0]}`), message);
        const kept = readFileSync(journey.path("notes", copies[0]), "utf8");
        assert.ok(kept.includes("typed in kelpa"), kept);
        // The editor now shows what is on disk.
        await waitFor(() => editorHas("Replaced by another editor"), { what: "the other editor's text on screen" });
      },
    ),
  );
});
