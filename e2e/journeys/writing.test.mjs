// Writing a daily note on the real app: the autosave after a pause, a day
// change right after typing, a restart, and a kill in the middle of typing.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { dateKey, dayHeading, newJourney, onScreen, shiftDays, sleep, waitFor } from "../lib/journey.mjs";
import { isAlive, signalProcess } from "../lib/processes.mjs";

const AUTOSAVE_DELAY_MS = 320;

// Records, with the wall clock the tests also use, the editor's text after
// every input event.
const RECORD_INPUTS = `
  const content = document.querySelector('.tiptap-content');
  window.__inputs = [];
  content.addEventListener('input', () => window.__inputs.push({ t: Date.now(), text: content.innerText.trim() }));
`;

// Reads `file` every few milliseconds while `work` runs, and answers each
// distinct content with the time it was first seen.
async function watchFile(file, work) {
  const seen = [];
  const look = () => {
    let content;
    try {
      content = readFileSync(file, "utf8");
    } catch {
      return;
    }
    if (seen.length === 0 || seen.at(-1).content !== content) seen.push({ t: Date.now(), content });
  };
  look();
  const timer = setInterval(look, 10);
  try {
    await work(look);
  } finally {
    clearInterval(timer);
    look();
  }
  return seen;
}

describe("writing a daily note", () => {
  let journey;
  const today = dateKey();
  const todayFile = () => journey.path("daily", `${today}.md`);

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.openNotebook();
  });
  after(() => journey?.close());

  test(
    "typed text is on disk 320 ms after the pause, and never while typing goes on",
    onScreen(
      () => journey,
      async () => {
        assert.equal(await journey.headerTitle(), dayHeading(today));
        assert.equal(readFileSync(todayFile(), "utf8"), "");
        await journey.js(RECORD_INPUTS);
        const typed = "Morning pages about kelpa";

        const seen = await watchFile(todayFile(), async (look) => {
          await journey.typeKeys(typed, 60);
          await waitFor(
            () => {
              look();
              return readFileSync(todayFile(), "utf8").trim() === typed;
            },
            { ms: 60000, interval: 10, what: "the typed text on disk" },
          );
        });
        const inputs = await journey.js("return window.__inputs;");
        assert.equal(inputs.at(-1).text, typed);

        // Every text that reached the disk is one the editor held, and it was
        // written only after a pause of the autosave delay: the next key came
        // at least that long after it (a little less for the time between the
        // input event and the editor's report), or never.
        const saves = seen.slice(1);
        assert.ok(saves.length >= 1);
        for (const save of saves) {
          const index = inputs.findLastIndex((input) => input.text === save.content.trim());
          assert.notEqual(index, -1, `the disk held ${JSON.stringify(save.content)}, which the editor never showed`);
          const next = inputs[index + 1];
          if (next) {
            assert.ok(
              next.t - inputs[index].t >= AUTOSAVE_DELAY_MS - 70,
              `${JSON.stringify(save.content)} was saved while typing went on (next key after ${next.t - inputs[index].t} ms)`,
            );
          }
          assert.ok(
            save.t - inputs[index].t >= AUTOSAVE_DELAY_MS - 10,
            `${JSON.stringify(save.content)} was on disk ${save.t - inputs[index].t} ms after its last key`,
          );
        }
      },
    ),
  );

  test(
    '"Previous day" right after typing still saves to the day that was edited',
    onScreen(
      () => journey,
      async () => {
        const yesterday = shiftDays(today, -1);
        const before = readFileSync(todayFile(), "utf8").trim();
        const button = await journey.js(`const r = document.querySelector('[aria-label="Previous day"]').getBoundingClientRect();
          return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
        const panel = await journey.desktop.mappedPanel();
        await journey.key("ctrl+End");
        // The click follows the last key as soon as the page shows it, well
        // within the autosave delay. (WebKit passes keys and clicks to the
        // page in separate queues: on a busy machine a click sent at once
        // could overtake keys the user saw nothing of yet.)
        await journey.key("Return");
        await journey.typeKeys("Quick line", 30);
        await waitFor(async () => (await journey.editorText()).includes("Quick line"), {
          interval: 5,
          what: "the typed line on screen",
        });
        await journey.x(
          "xdotool",
          "mousemove",
          String(panel.x + Math.round(button.x)),
          String(panel.y + Math.round(button.y)),
          "click",
          "1",
        );
        await journey.waitForText(".header-title", dayHeading(yesterday));
        await waitFor(() => readFileSync(todayFile(), "utf8").trim() === `${before}\n\nQuick line`, {
          what: "the edit saved to today's note",
        });
        await journey.waitForEditor();
        assert.equal((await journey.editorText()).trim(), "");
        assert.equal(await journey.read(`daily/${yesterday}.md`), "");

        await journey.clickLabel("Go to today");
        await journey.waitForText(".header-title", dayHeading(today));
        await journey.waitForEditor();
        await waitFor(async () => (await journey.editorText()).includes("Quick line"), { what: "today's text back" });
      },
    ),
  );

  test(
    "after a restart the note shows the same text",
    onScreen(
      () => journey,
      async () => {
        const onDisk = readFileSync(todayFile(), "utf8");
        await journey.restart();
        await journey.showPanel();
        await journey.waitForEditor();
        assert.equal(await journey.headerTitle(), dayHeading(today));
        const text = await journey.editorText();
        assert.equal(text.replace(/\n+/g, "\n").trim(), "Morning pages about kelpa\nQuick line");
        assert.equal(readFileSync(todayFile(), "utf8"), onDisk);
      },
    ),
  );

  test(
    "quitting right after typing, with Ctrl+Q or at log-out, writes the text before the app ends",
    onScreen(
      () => journey,
      async () => {
        const ways = [
          ["Ctrl+Q", () => journey.key("ctrl+q")],
          ["SIGTERM", (pid) => signalProcess(pid, "SIGTERM")],
        ];
        for (const [how, quit] of ways) {
          await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
          const pid = journey.appPid();
          await journey.key("ctrl+End");
          const typed = ` last words before ${how}`;
          await journey.typeKeys(typed, 20);
          // Well inside the autosave delay after the last key.
          await quit(pid);
          await waitFor(() => !isAlive(pid), { what: `kelpa to quit on ${how}` });
          assert.ok(readFileSync(todayFile(), "utf8").trimEnd().endsWith(typed), `${how} lost the last words`);
          await journey.stop();
          await journey.start();
          await journey.showPanel();
          await journey.waitForEditor();
        }
      },
    ),
  );

  test(
    "kill -9 while typing leaves the note holding a whole text, old or new",
    onScreen(
      () => journey,
      async () => {
        // A longer note, so that a save takes a moment; typing goes in at its
        // start, so a cut-off file would lose the end.
        const tomorrow = shiftDays(today, 1);
        const paragraphs = Array.from({ length: 400 }, (_, i) => `Paragraph ${i} of the plan, with some words to fill it.`);
        paragraphs.push("THE END");
        const old = `${paragraphs.join("\n\n")}\n`;
        const file = await journey.write(`daily/${tomorrow}.md`, old);
        await journey.clickLabel("Plan tomorrow");
        await journey.waitForText(".header-title", dayHeading(tomorrow));
        await journey.waitForEditor();
        await waitFor(async () => (await journey.editorText()).includes("THE END"), { what: "tomorrow's note" });
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in tomorrow's note" });
        // The editor puts the caret at the end when it takes the focus; keep
        // moving it to the start until it stays there.
        await waitFor(
          async () => {
            await journey.key("ctrl+Home");
            return journey.js(`const s = getSelection(); const first = document.querySelector('.tiptap-content p');
              return s.rangeCount > 0 && first.contains(s.anchorNode) && s.anchorOffset === 0;`);
          },
          { interval: 300, what: "the caret at the start of the note" },
        );

        const typed = "Saved in one piece ".repeat(6);
        // Bursts of keys with pauses longer than the autosave delay between
        // them, so that saves run while typing goes on.
        const chunks = typed.match(/.{1,12}/g);
        const script = 'for chunk; do xdotool type --delay 25 -- "$chunk"; sleep 0.4; done';
        const typing = spawn("sh", ["-c", script, "sh", ...chunks], { env: journey.desktop.env, stdio: "ignore" });
        const typingEnded = new Promise((done) => typing.once("exit", done));
        try {
          await waitFor(() => readFileSync(file, "utf8") !== old, { ms: 60000, interval: 5, what: "a first save" });
          await sleep(Math.floor(Math.random() * 500));
          await journey.killApp();
        } finally {
          typing.kill("SIGTERM");
          await typingEnded;
        }

        const content = readFileSync(file, "utf8");
        if (content !== old) {
          assert.ok(content.trimEnd().endsWith(old.trimEnd()), `the note lost its end:\n${content.slice(-200)}`);
          const prefix = content.trimEnd().slice(0, content.trimEnd().length - old.trimEnd().length);
          assert.ok(typed.startsWith(prefix), `the note starts with text that was never typed: ${JSON.stringify(prefix)}`);
        }
      },
    ),
  );
});
