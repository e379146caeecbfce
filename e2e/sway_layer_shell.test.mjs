// kelpa inside a real wlroots desktop: sway 1.7 headless with waybar's tray.
// sway offers layer-shell, so kelpa's panel is a native layer surface: a
// click of sway's own pointer on the icon drops it under the icon at the top
// right, below the bar, and another click hides it; it has the keyboard
// (Escape typed by a virtual keyboard hides it); a click off it hides it;
// `kelpa --toggle` toggles it. Layer surfaces are not in sway's tree, so the panel is found in grim's
// screenshots, as the pixels that changed against the desktop without it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { sleep, waitFor } from "./lib/desktop.mjs";
import { skipUnlessInstalled } from "./lib/installed.mjs";
import { BAR_HEIGHT, SCREEN, changedRect, startSway } from "./lib/sway.mjs";

const PANEL = { width: 412, height: 560 };
// The panel's margin from the screen's right edge, and its gap below the bar.
const MARGIN = 12;
const GAP = 10;

describe("kelpa in sway with waybar (layer-shell)", { skip: skipUnlessInstalled(["sway", "waybar", "grim", "swaymsg", "wtype"]) }, () => {
  let sway;
  let bare; // the desktop before kelpa's icon came
  let icon; // where waybar drew kelpa's icon
  let kelpa;
  const below = { x: 0, y: BAR_HEIGHT, width: SCREEN.width, height: SCREEN.height - BAR_HEIGHT };

  // The panel's rectangle on screen now, or null when nothing is drawn
  // below the bar.
  async function panelOnScreen() {
    return changedRect(bare, await sway.screenshot(), below);
  }

  async function waitForPanel(shown, what) {
    return waitFor(
      async () => {
        const rect = await panelOnScreen();
        if (shown) return rect && rect.width >= PANEL.width - 2 && rect.height >= PANEL.height - 2 ? rect : null;
        return rect === null;
      },
      { ms: 15000, interval: 100, what },
    );
  }

  before(async () => {
    sway = await startSway();
    bare = await sway.screenshot();
    kelpa = sway.startKelpa();
    icon = await waitFor(
      async () => changedRect(bare, await sway.screenshot(), { x: SCREEN.width / 2, y: 0, width: SCREEN.width / 2, height: BAR_HEIGHT }),
      { ms: 30000, interval: 200, what: `kelpa's icon in waybar (${kelpa.output.err.slice(-500)})` },
    );
    // The page loads behind the hidden panel; give it a moment so the first
    // showing is drawn complete.
    await sleep(1000);
  });

  after(async () => {
    await sway?.stop();
  });

  test("the icon shows at the right of the bar, and kelpa runs natively (no XWayland here)", () => {
    assert.ok(icon.x + icon.width > SCREEN.width / 2, `icon at ${JSON.stringify(icon)}`);
    assert.ok(icon.height <= BAR_HEIGHT, `icon at ${JSON.stringify(icon)}`);
    assert.equal(kelpa.child.exitCode, null, kelpa.output.err);
  });

  test("a click on the icon drops the panel at the top right, below the bar; another click hides it", async () => {
    await sway.click(icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2));
    const shown = await waitForPanel(true, "the panel after a click on the icon");
    // waybar 0.9 sends Activate with a point inside the icon, which names no
    // place: the panel goes to the top-right corner, below the bar.
    assert.deepEqual(shown, {
      x: SCREEN.width - MARGIN - PANEL.width,
      y: BAR_HEIGHT + GAP,
      width: PANEL.width,
      height: PANEL.height,
    });
    // Still there a moment later: it did not lose the focus it was given to
    // a click that ended on the bar.
    await sleep(500);
    assert.ok(await panelOnScreen(), "the panel stays up after the click");

    await sway.click(icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2));
    await waitForPanel(false, "the panel hidden by a second click");
  });

  test("the panel has the keyboard when shown: Escape typed at once hides it", async () => {
    // Past the double-click time since the last click on the icon.
    await sleep(800);
    await sway.click(icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2));
    await waitForPanel(true, "the panel after a click on the icon");
    // wtype is a virtual keyboard: its keys go where sway sends the focus.
    await sway.tool("wtype", ["-k", "Escape"]);
    await waitForPanel(false, "the panel hidden by Escape");
  });

  test("a click off the panel hides it, as a lost focus does", async () => {
    await sleep(800);
    await sway.click(icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2));
    await waitForPanel(true, "the panel after a click on the icon");
    await sway.click(300, 400);
    await waitForPanel(false, "the panel hidden by a click off it");
    // Nothing of kelpa is left over the desktop below the bar.
    assert.equal(await panelOnScreen(), null);
  });

  test("kelpa --toggle shows and hides the panel", async () => {
    let run = await sway.runKelpa(["--toggle"]);
    assert.equal(run.code, 0, run.err);
    const shown = await waitForPanel(true, "the panel after kelpa --toggle");
    assert.equal(shown.y, BAR_HEIGHT + GAP);
    run = await sway.runKelpa(["--toggle"]);
    assert.equal(run.code, 0, run.err);
    await waitForPanel(false, "the panel hidden by kelpa --toggle");
  });
});
