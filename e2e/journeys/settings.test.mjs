// Settings on the real app: the look of the editor changes at once and
// survives a restart; a recorded shortcut replaces the old key grab; a
// combination another X client holds is refused with the system's words.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { GRAB_KEY, newJourney, onScreen, waitFor } from "../lib/journey.mjs";

const EDITOR_LOOK = `const host = document.querySelector('.tiptap-editor-host');
  const content = document.querySelector('.tiptap-content');
  if (!host || !content) return null;
  const style = getComputedStyle(content);
  return {
    theme: document.querySelector('.app-shell').classList.contains('theme-dark') ? 'dark' : 'light',
    fontFamily: style.fontFamily,
    fontSize: style.fontSize,
    lineHeight: style.lineHeight,
  };`;

describe("settings", () => {
  let journey;
  const grabs = [];

  // Another X client holding `accelerator`; answers once the grab is in.
  async function holdKey(accelerator) {
    const child = journey.spawnOnDesktop(GRAB_KEY, [accelerator]);
    grabs.push(child);
    let out = "";
    let err = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.stderr.on("data", (chunk) => (err += chunk));
    const exited = new Promise((done) => child.once("exit", done));
    const outcome = await Promise.race([
      waitFor(() => out.includes("grabbed"), { ms: 15000, what: `grab-key ${accelerator}` }).then(() => "grabbed"),
      exited.then((code) => `ended with ${code}: ${err.trim()}`),
    ]);
    return { outcome, release: async () => (child.stdin.end(), await exited) };
  }

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.openNotebook();
  });
  after(async () => {
    for (const child of grabs) child.stdin.end();
    await journey?.close();
  });

  async function openSettings() {
    await journey.clickLabel("Open settings");
    await journey.waitForText(".header-title", "Settings");
    await waitFor(() => journey.js("return document.querySelector('.settings-view') !== null;"), { what: "the settings panel" });
  }

  async function backToNote() {
    await journey.click(".settings-footer .secondary-button", "Back to note");
    await journey.waitForEditor();
  }

  // Moves a slider by `steps` with the arrow keys.
  async function nudge(id, steps) {
    await journey.js(`document.getElementById(arguments[0]).focus();`, id);
    await journey.key(...Array(steps).fill("Right"));
  }

  test(
    "theme, font, size and line height change the editor at once",
    onScreen(
      () => journey,
      async () => {
        const start = await journey.js(EDITOR_LOOK);
        assert.deepEqual({ theme: start.theme, fontSize: start.fontSize }, { theme: "light", fontSize: "17px" });

        await openSettings();
        await journey.click(".segmented-control button", "Dark");
        await waitFor(() => journey.js("return document.querySelector('.app-shell').classList.contains('theme-dark');"), {
          what: "the dark theme",
        });
        await journey.click(".settings-subsection-trigger", /^Typography/);
        await waitFor(() => journey.js("return document.getElementById('font-family')?.offsetParent != null;"), {
          what: "the typography controls",
        });
        const option = await journey.session.findElement('#font-family option[value="DejaVu Sans Mono"]');
        await journey.session.click(option);
        await nudge("font-size", 3);
        await journey.waitForText(".settings-value-pill", "20px");
        await nudge("line-height", 2);
        await waitFor(async () => (await journey.js("return [...document.querySelectorAll('.settings-value-pill')].map((e) => e.textContent);")).includes("1.70"), {
          what: "line height 1.70",
        });

        await backToNote();
        const look = await journey.js(EDITOR_LOOK);
        assert.equal(look.theme, "dark");
        assert.match(look.fontFamily, /^"?DejaVu Sans Mono"?,/);
        assert.equal(look.fontSize, "20px");
        assert.equal(look.lineHeight, "34px");
      },
    ),
  );

  test(
    "the look survives a restart",
    onScreen(
      () => journey,
      async () => {
        const before = await journey.js(EDITOR_LOOK);
        await journey.restart();
        await journey.showPanel();
        await journey.waitForEditor();
        assert.deepEqual(await journey.js(EDITOR_LOOK), before);
        const stored = await journey.settings();
        assert.deepEqual(
          { theme: stored.theme, fontFamily: stored.fontFamily, fontSize: stored.fontSize, lineHeight: stored.lineHeight },
          { theme: "dark", fontFamily: "DejaVu Sans Mono", fontSize: 20, lineHeight: 1.7 },
        );
      },
    ),
  );

  test(
    "a recorded shortcut replaces the old key grab",
    onScreen(
      () => journey,
      async () => {
        await openSettings();
        await journey.waitForText(".field-status", "Active: Ctrl+Shift+M");
        await journey.click(".shortcut-record-button", "Record");
        await journey.waitForText(".shortcut-record-button", "Press keys…");
        await journey.key("ctrl+alt+k");
        // Control is the everyday shortcut key here: the keys read as the
        // keyboard prints them, in the recorder and in the status line.
        await journey.waitForText(".shortcut-keys", "Ctrl+Alt+K");
        await journey.waitForText(".field-status", "Active: Ctrl+Alt+K");

        // The old combination is free again: another client can take it.
        const old = await holdKey("CmdOrControl+Shift+M");
        assert.equal(old.outcome, "grabbed");
        await old.release();

        // The new one toggles the panel from another window.
        await journey.desktop.openOtherWindow();
        await journey.desktop.waitForPanelHidden();
        await journey.key("ctrl+alt+k");
        await journey.desktop.waitForPanelShownAndFocused();
        await journey.waitForEditor();
      },
    ),
  );

  test(
    "a combination another client holds is refused, and the refusal is shown",
    onScreen(
      () => journey,
      async () => {
        // While another client holds the keys they never reach the recorder,
        // so the taken combination comes from the stored settings, as after a
        // restart, and is registered when the page starts.
        const taken = await holdKey("Control+Alt+J");
        assert.equal(taken.outcome, "grabbed");
        const stored = await journey.settings();
        await journey.useSettings({ ...stored, shortcut: "Control+Alt+J" });
        await journey.showPanel();
        await openSettings();
        await journey.waitForText(".shortcut-keys", "Ctrl+Alt+J");
        // The X server's refusal ("Unable to register hotkey: KeyJ") reads
        // as the friendly message.
        await journey.waitForText(
          ".field-status",
          "That shortcut is already taken by your desktop or another app. Try a different combo.",
        );
        assert.equal((await journey.settings()).shortcut, "Control+Alt+J");
        await taken.release();
      },
    ),
  );
});
