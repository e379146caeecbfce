// Today's note synced by a real Syncthing between two notebooks on this
// machine, kelpa on side A: edits made on both sides at once join into one
// note, and the conflict file Syncthing writes when both change the same
// words is resolved in kelpa with nothing lost, on both sides.
import assert from "node:assert/strict";
import { appendFileSync, chownSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { after, before, describe, test } from "node:test";

import { asUser, dateKey, newJourney, onScreen, sleep, waitFor } from "../lib/journey.mjs";
import { SyncthingInstance } from "../lib/syncthing.mjs";

const FOLDER = "kelpa-notebook";

// Every note file under `root`, by its path inside it (Syncthing's own
// hidden files left out).
function notesUnder(root) {
  const found = {};
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      if (entry.name.startsWith(".")) continue;
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.name.endsWith(".md")) found[relative(root, path)] = readFileSync(path, "utf8");
    }
  };
  walk(root);
  return found;
}

const isConflictFile = (path) => /\.sync-conflict-|-conflict-\d|conflicted copy/.test(path);

describe("today's note synced by Syncthing between two notebooks", { timeout: 240000 }, () => {
  let journey;
  let sideA;
  let sideB;
  let folderB;
  const today = dateKey();
  const dayA = () => journey.path("daily", `${today}.md`);
  const dayB = () => join(folderB, "daily", `${today}.md`);
  const readDay = (path) => readFileSync(path, "utf8");
  const editorHas = async (text) => ((await journey.editorText()) ?? "").includes(text);
  const notice = () => journey.js(`return document.querySelector('.inline-message.versions')?.textContent ?? null;`);
  // Writes as the other device's user would, so Syncthing (run as that user)
  // can replace the file later.
  const writeOnB = (path, text, append = false) => {
    (append ? appendFileSync : writeFileSync)(path, text);
    if (journey.user) chownSync(path, journey.user.uid, journey.user.gid);
  };
  // Both notebooks hold the same notes; answers them.
  const inSync = () => {
    const a = notesUnder(journey.notebook);
    const b = notesUnder(folderB);
    return JSON.stringify(a) === JSON.stringify(b) ? a : null;
  };
  const scanBoth = () => Promise.all([sideA.scan(FOLDER), sideB.scan(FOLDER)]);
  const failWithLogs = (error) => {
    error.message += `\n--- syncthing A ---\n${sideA?.logTail()}\n--- syncthing B ---\n${sideB?.logTail()}`;
    throw error;
  };

  before(async () => {
    journey = await newJourney();
    folderB = join(journey.dir, "notebook-b");
    mkdirSync(join(folderB, "daily"), { recursive: true });
    if (journey.user) {
      chownSync(folderB, journey.user.uid, journey.user.gid);
      chownSync(join(folderB, "daily"), journey.user.uid, journey.user.gid);
    }
    await journey.write(`daily/${today}.md`, "Morning\n");
    const prefix = asUser(journey.user);
    sideA = new SyncthingInstance({ name: "A", home: join(journey.dir, "syncthing-a"), user: journey.user, prefix });
    sideB = new SyncthingInstance({ name: "B", home: join(journey.dir, "syncthing-b"), user: journey.user, prefix });
    try {
      for (const side of [sideA, sideB]) await side.generate();
      for (const side of [sideA, sideB]) await side.start();
      await sideA.addDevice(sideB);
      await sideB.addDevice(sideA);
      await sideA.addFolder(FOLDER, journey.notebook, [sideB]);
      await sideB.addFolder(FOLDER, folderB, [sideA]);
      await waitFor(() => sideA.isConnectedTo(sideB), { ms: 30000, interval: 250, what: "the two instances to connect" });
      await waitFor(
        async () => {
          await scanBoth();
          return inSync()?.[`daily/${today}.md`] === "Morning\n";
        },
        { ms: 60000, interval: 500, what: "today's note on side B" },
      );
    } catch (error) {
      failWithLogs(error);
    }
    await journey.start();
    await journey.openNotebook();
  });

  after(async () => {
    await Promise.all([sideA?.stop(), sideB?.stop()]);
    await journey?.close();
  });

  test(
    "typing at the end while the other side appends a line leaves one note holding both, on both sides",
    onScreen(
      () => journey,
      async () => {
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        await waitFor(() => editorHas("Morning"), { what: "today's note in the editor" });
        await journey.key("ctrl+End");
        // The user keeps typing (so kelpa holds unsaved keys) until the
        // other device's line, written meanwhile, has been synced over.
        let typed = " and";
        const firstKeys = journey.typeKeys(typed, 40);
        await sleep(100);
        writeOnB(dayB(), "From the laptop\n", true);
        await sideB.scan(FOLDER);
        await firstKeys;
        const deadline = Date.now() + 30000;
        while (!readDay(dayA()).includes("From the laptop")) {
          if (Date.now() > deadline) {
            failWithLogs(new Error(`the other side's line never reached side A: ${JSON.stringify(readDay(dayA()))}`));
          }
          await journey.typeKeys(" more", 40);
          typed += " more";
        }
        // One note on both sides holding both: every key typed, in order, on
        // the user's line (the caret stays before text that arrives right
        // where it stands), and the other device's line whole after it.
        // (A space Markdown drops before a line break may stay at the end of
        // the user's line.)
        const holdsBoth = (text) => text.replace(/ +\n/g, "\n") === `Morning${typed}\nFrom the laptop\n`;
        let settled;
        try {
          settled = await waitFor(
            async () => {
              await scanBoth();
              const text = inSync()?.[`daily/${today}.md`];
              return text && holdsBoth(text) ? text : null;
            },
            { ms: 60000, interval: 500, what: "the merged note on both sides" },
          );
        } catch (error) {
          error.message += `\ntyped: ${JSON.stringify(typed)}\nA: ${JSON.stringify(notesUnder(journey.notebook))}\nB: ${JSON.stringify(notesUnder(folderB))}`;
          failWithLogs(error);
        }
        // Settled: nothing more arrives, and no side kept a copy.
        await sleep(3000);
        await scanBoth();
        await sleep(1000);
        assert.deepEqual(inSync(), { [`daily/${today}.md`]: settled });
        await waitFor(() => editorHas("From the laptop"), { what: "the other side's line in the editor" });
        assert.equal(await journey.errorLine(), null);
      },
    ),
  );

  test(
    "the same word changed on both sides while paused: Syncthing's copy is shown with the day, and keeping it as a note leaves both texts on both sides",
    onScreen(
      () => journey,
      async () => {
        const before = readDay(dayA());
        assert.ok(before.includes("From the laptop"), before);
        await Promise.all([sideA.setFolderPaused(FOLDER, true), sideB.setFolderPaused(FOLDER, true)]);
        await sleep(1000);

        // Side A: the user changes the last word ("laptop") to "desk" in kelpa.
        await journey.showPanel();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        await journey.key("ctrl+End");
        await journey.key("BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace");
        await journey.typeKeys("desk", 40);
        const deskText = `${before.slice(0, -7)}desk\n`;
        await waitFor(() => readDay(dayA()) === deskText, { what: "kelpa's edit saved on side A" });
        // Side B: another editor changes the same word.
        const phoneText = `${before.slice(0, -7)}phone\n`;
        await sleep(1100);
        writeOnB(dayB(), phoneText);

        await Promise.all([sideA.setFolderPaused(FOLDER, false), sideB.setFolderPaused(FOLDER, false)]);
        let copyName;
        try {
          copyName = await waitFor(
            async () => {
              await scanBoth().catch(() => {});
              const notes = inSync();
              if (!notes) return null;
              const copies = Object.keys(notes).filter((path) => path.includes(".sync-conflict-"));
              return copies.length === 1 ? copies[0] : null;
            },
            { ms: 90000, interval: 500, what: "Syncthing's conflict file on both sides" },
          );
        } catch (error) {
          error.message += `\nA: ${JSON.stringify(notesUnder(journey.notebook))}\nB: ${JSON.stringify(notesUnder(folderB))}`;
          failWithLogs(error);
        }
        assert.match(copyName, new RegExp(`^daily/${today}\\.sync-conflict-\\d{8}-\\d{6}-[A-Z0-9]{7}\\.md$`));
        const both = [readDay(dayA()), readFileSync(journey.path(copyName), "utf8")].sort();
        assert.deepEqual(both, [deskText, phoneText].sort());

        await journey.hidePanelWithEscape();
        await journey.showPanel();
        await waitFor(async () => ((await notice()) ?? "").includes("This day has another version waiting"), {
          what: "the daily screen's line about another version",
        });
        await journey.compareOtherVersion();
        await journey.click(".other-version-actions button", "Keep it as its own note");

        const keptName = `notes/${today} (other version).md`;
        let settled;
        try {
          settled = await waitFor(
            async () => {
              await scanBoth();
              const notes = inSync();
              return notes && notes[keptName] && !Object.keys(notes).some(isConflictFile) ? notes : null;
            },
            { ms: 60000, interval: 500, what: "the resolved notes on both sides" },
          );
        } catch (error) {
          error.message += `\nA: ${JSON.stringify(notesUnder(journey.notebook))}\nB: ${JSON.stringify(notesUnder(folderB))}`;
          failWithLogs(error);
        }
        // Nothing lost: the day and the kept note hold the two texts.
        assert.deepEqual(Object.keys(settled).sort(), [`daily/${today}.md`, keptName].sort());
        assert.deepEqual([settled[`daily/${today}.md`], settled[keptName]].sort(), [deskText, phoneText].sort());
        await waitFor(async () => (await notice()) === null, { what: "the line about the other version gone" });
      },
    ),
  );
});
