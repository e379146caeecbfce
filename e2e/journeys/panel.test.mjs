// The panel on the real desktop: dropped under the tray icon, Escape back
// through the history and then away, the global shortcut from another
// window, and every showing landing on today's note.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { expectedPanelPosition } from "../lib/desktop.mjs";
import { dateKey, dayHeading, newJourney, onScreen, shiftDays, waitFor } from "../lib/journey.mjs";

const PANEL = { width: 412, height: 560 };

describe("the panel", () => {
  let journey;
  const today = dateKey();

  before(async () => {
    journey = await newJourney({ trayAt: "center" });
    await journey.start();
    await journey.useSettings({ notebookPath: journey.notebook });
  });
  after(() => journey?.close());

  test(
    "a tray click shows the panel under the icon with today's note focused",
    onScreen(
      () => journey,
      async () => {
        assert.equal(await journey.desktop.isPanelShown(), false);
        const icon = await journey.desktop.clickTray();
        const panel = await journey.desktop.waitForPanelShownAndFocused();
        const screen = { x: 0, y: 0, ...(await journey.desktop.screenSize()) };
        assert.deepEqual({ width: panel.width, height: panel.height }, PANEL);
        assert.deepEqual({ x: panel.x, y: panel.y }, expectedPanelPosition(icon, screen, PANEL));
        await journey.waitForEditor();
        assert.equal(await journey.headerTitle(), dayHeading(today));
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
      },
    ),
  );

  test(
    "Escape goes back through the history",
    onScreen(
      () => journey,
      async () => {
        await journey.clickLabel("Notes");
        await journey.waitForText(".header-title", "Notes");
        await journey.clickLabel("Open settings");
        await journey.waitForText(".header-title", "Settings");

        await journey.key("Escape");
        await journey.waitForText(".header-title", "Notes");
        await journey.key("Escape");
        await journey.waitForText(".header-title", dayHeading(today));
        assert.equal(await journey.desktop.isPanelShown(), true);
      },
    ),
  );

  test(
    "Escape on today's note, with nothing to go back to, hides the panel",
    onScreen(
      () => journey,
      async () => {
        await journey.showPanel();
        await journey.clickLabel("Go to today");
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        await journey.key("Escape");
        await journey.desktop.waitForPanelHidden();
      },
    ),
  );

  test(
    "the global shortcut toggles the panel from another window",
    onScreen(
      () => journey,
      async () => {
        if (await journey.desktop.isPanelShown()) {
          await journey.desktop.clickTray();
          await journey.desktop.waitForPanelHidden();
        }
        const other = await journey.desktop.openOtherWindow();
        assert.equal(await journey.desktop.focusedWindow(), other.window);
        await journey.key("ctrl+shift+m");
        await journey.desktop.waitForPanelShownAndFocused();
        await journey.waitForEditor();
        await journey.key("ctrl+shift+m");
        await journey.desktop.waitForPanelHidden();
      },
    ),
  );

  test(
    "the first key after showing the panel again reaches the page, even when the page was busy as the shortcut hid it",
    onScreen(
      () => journey,
      async () => {
        await journey.showPanel();
        await journey.waitForEditor();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        // The shortcut's Ctrl and Shift reach the page, busy, before the
        // panel hides; the page answers them only once it is off screen.
        const resume = journey.pausePage();
        try {
          await journey.x("xdotool", "keydown", "ctrl+shift+m");
          await journey.desktop.waitForPanelHidden();
          await journey.x("xdotool", "keyup", "ctrl+shift+m");
        } finally {
          resume();
        }
        // A script's answer comes after the page's answers to those keys.
        await journey.js("return true;");

        await journey.desktop.clickTray();
        await journey.desktop.waitForPanelShownAndFocused();
        await journey.waitForEditor();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        await journey.key("Escape");
        await journey.desktop.waitForPanelHidden();
      },
    ),
  );

  test(
    "showing the panel again lands on today's note, with an empty history",
    onScreen(
      () => journey,
      async () => {
        await journey.showPanel();
        await journey.waitForEditor();
        await journey.clickLabel("Previous day");
        await journey.waitForText(".header-title", dayHeading(shiftDays(today, -1)));
        await journey.clickLabel("Open settings");
        await journey.waitForText(".header-title", "Settings");

        await journey.key("ctrl+shift+m");
        await journey.desktop.waitForPanelHidden();
        await journey.desktop.clickTray();
        await journey.desktop.waitForPanelShownAndFocused();
        await journey.waitForText(".header-title", dayHeading(today));
        await journey.waitForEditor();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        await journey.key("Escape");
        await journey.desktop.waitForPanelHidden();
      },
    ),
  );
});
