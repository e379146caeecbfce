// The first run on the real app: the onboarding screen, the real folder
// dialog driven with xdotool, and today's note in the chosen folder.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { dateKey, dayHeading, newJourney, onScreen, waitFor } from "../lib/journey.mjs";

const DIALOG_TITLE = "Choose your kelpa notebook folder";

describe("first run", () => {
  let journey;

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.showPanel();
  });
  after(() => journey?.close());

  // Clicks "Choose notebook folder" and answers the dialog once it has the
  // focus, with the panel still on screen.
  async function openDialog() {
    await journey.click(".onboarding-actions .primary-button", "Choose notebook folder");
    const [dialog] = await waitFor(
      async () => {
        const found = await journey.desktop.search("--onlyvisible", "--name", `^${DIALOG_TITLE}$`);
        return found.length && (await journey.desktop.focusedWindow()) === found[0] ? found : null;
      },
      { ms: 20000, what: "the folder dialog with the focus" },
    );
    assert.equal(await journey.desktop.isPanelShown(), true, "the panel hid while the dialog had the focus");
    return dialog;
  }

  test(
    "without a notebook only the onboarding shows",
    onScreen(
      () => journey,
      async () => {
        await journey.waitForText(".onboarding-state .empty-kicker", "Welcome to kelpa");
        assert.equal(await journey.js("return document.querySelector('.tiptap-content') === null;"), true);
        assert.equal(await journey.js(`return document.querySelector('button[aria-label="Notes"]').disabled;`), true);
        assert.deepEqual(journey.list("."), []);
      },
    ),
  );

  test(
    "cancelling the folder dialog changes nothing and the panel stays",
    onScreen(
      () => journey,
      async () => {
        await openDialog();
        await journey.key("Escape");
        await waitFor(async () => (await journey.desktop.search("--onlyvisible", "--name", `^${DIALOG_TITLE}$`)).length === 0, {
          what: "the dialog to close",
        });
        assert.equal(await journey.desktop.isPanelShown(), true);
        assert.equal((await journey.settings()).notebookPath, null);
        assert.ok(await journey.text(".onboarding-state"));
      },
    ),
  );

  test(
    "choosing a folder opens today's note with the caret in it, and the file exists",
    onScreen(
      () => journey,
      async () => {
        const today = dateKey();
        await openDialog();
        await journey.key("ctrl+l");
        await journey.typeKeys(journey.notebook, 20);
        // The location field completes names as they are typed; Delete drops
        // the completion so that Return takes the typed path.
        await journey.key("Delete");
        await journey.key("Return");
        await waitFor(async () => (await journey.desktop.search("--onlyvisible", "--name", `^${DIALOG_TITLE}$`)).length === 0, {
          what: "the dialog to close",
        });

        await journey.waitForEditor("today's note");
        assert.equal(await journey.headerTitle(), dayHeading(today));
        assert.equal((await journey.settings()).notebookPath, journey.notebook);
        assert.ok(existsSync(journey.path("daily", `${today}.md`)), `daily/${today}.md is missing`);
        assert.equal(await journey.desktop.isPanelShown(), true);
        await waitFor(() => journey.editorIsActive(), { what: "the editor to take the focus in the page" });
      },
    ),
  );

  test(
    "once the dialog has closed, the panel has the keyboard and keys land in the note",
    onScreen(
      () => journey,
      async () => {
        const today = dateKey();
        await journey.desktop.waitForPanelShownAndFocused();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in the editor" });
        await journey.typeKeys("First words");
        await waitFor(async () => (await journey.read(`daily/${today}.md`)).trim() === "First words", {
          what: "the first words on disk",
        });
      },
    ),
  );
});
