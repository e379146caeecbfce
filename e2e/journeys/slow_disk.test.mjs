// A slow disk never stops the panel: while a save waits on the disk for
// seconds, a tray click, Escape and typing in the editor still work at once.
// The disk is made slow by a small preloaded library (libkelpa-slow-fsync,
// built with the tests and never installed) that holds every fsync of the
// kelpa process while a flag file exists; kelpa itself has no such switch.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { KELPA } from "../lib/desktop.mjs";
import { dateKey, newJourney, onScreen, waitFor } from "../lib/journey.mjs";

// The disk is held until the test lets it go; this is only the cap.
const FSYNC_HOLD_MS = 120000;
const SHIM = join(dirname(KELPA), "libkelpa-slow-fsync.so");

describe("a slow disk", { skip: existsSync(SHIM) ? false : `${SHIM} is not built` }, () => {
  let journey;
  let flag;
  const today = dateKey();
  const todayFile = () => journey.path("daily", `${today}.md`);
  const saving = () => readdirSync(dirname(todayFile())).some((name) => name.endsWith(".tmp"));
  const onDisk = () => readFileSync(todayFile(), "utf8");

  before(async () => {
    journey = await newJourney();
    flag = join(journey.dir, "slow-disk");
    journey.envOverrides = { LD_PRELOAD: SHIM, KELPA_SLOW_FSYNC_MS: String(FSYNC_HOLD_MS), KELPA_SLOW_FSYNC_FLAG: flag };
    await journey.start();
    await journey.openNotebook();
  });
  after(() => {
    if (flag) rmSync(flag, { force: true });
    return journey?.close();
  });

  test(
    "a save held by the disk does not stop a tray click, Escape or typing",
    onScreen(
      () => journey,
      async () => {
        await journey.showPanel();
        await journey.waitForEditor();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        assert.equal(onDisk(), "");

        writeFileSync(flag, "");
        await journey.typeKeys("held by the disk", 30);
        // The autosave has begun: its temporary file waits for the disk.
        await waitFor(saving, { interval: 20, what: "the save to start" });

        // Each step below must finish while that save is still held; with
        // the disk on the main loop, none could start until it ended.
        await journey.typeKeys(" and more", 30);
        await waitFor(async () => (await journey.editorText()).includes("held by the disk and more"), {
          what: "the typed text in the editor",
        });
        assert.equal(onDisk(), "", "typing was shown only after the save");

        await journey.key("Escape");
        await journey.desktop.waitForPanelHidden();
        assert.equal(onDisk(), "", "Escape was handled only after the save");

        await journey.desktop.clickTray();
        await journey.desktop.waitForPanelShownAndFocused();
        assert.equal(onDisk(), "", "the tray click was handled only after the save");

        // The disk comes back: everything typed reaches it.
        rmSync(flag, { force: true });
        await waitFor(() => onDisk().trim() === "held by the disk and more", { what: "the whole text on disk" });
      },
    ),
  );
});
