// kelpa inside real GNOME Shell 43, headless: GNOME offers no layer-shell,
// so kelpa runs on XWayland and places its panel itself. Stock GNOME has no
// tray at all: launching kelpa (as the app grid does, with no options) shows
// the panel at the top right of the work area with the focus, launching it
// again hides it, and `kelpa --toggle` toggles it. With the AppIndicator
// extension, kelpa's icon sits in the top bar: a double click on it (the
// extension's Activate) drops the panel under it with the focus and another
// hides it, and a single click opens the icon's menu, whose Show item shows
// the panel. Every position, the focus and the stacking are the shell's own
// figures, read through Eval; every click is the shell's own pointer.
//
// A panel opened while the overview is up closes the overview and comes up
// over the desktop with the focus (a window shown during the overview is
// otherwise only a thumbnail in it). The panel still shows in Alt+Tab, a
// known fault kept as a `todo` test.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { expectedPanelPosition, waitFor } from "./lib/desktop.mjs";
import { APPINDICATOR, GnomeShell, SCREEN, startGnomeShell } from "./lib/gnome.mjs";
import { skipUnlessInstalled } from "./lib/installed.mjs";

const PANEL = { width: 412, height: 560 };
// The panel's margin from the work area's edges, and its gap below an icon.
const MARGIN = 12;
const GAP = 10;

const appIndicatorMissing = !existsSync(`/usr/share/gnome-shell/extensions/${APPINDICATOR}/metadata.json`);
const skip = skipUnlessInstalled(["gnome-shell", "Xwayland", "dbus-daemon", "gdbus", "xmessage"]);

// Each shell's part of the file's time, its start and stop included: the
// file ends by itself within three minutes even when something hangs.
// Generous: a loaded machine draws GNOME Shell in software slowly.
const SUITE_TIMEOUT = 150000;

// Waits on `promise`; a failure tells what `kelpa` said.
async function telling(kelpa, promise) {
  try {
    return await promise;
  } catch (error) {
    error.message += `\nkelpa said: ${kelpa.output.err.slice(-1000) || "nothing"}`;
    throw error;
  }
}

const centre = (rect) => ({ x: rect.x + Math.floor(rect.width / 2), y: rect.y + Math.floor(rect.height / 2) });

// What the user sees of the panel and the shell in `seen`, for a report.
function describeOverview(seen) {
  const panel = GnomeShell.panelOf(seen.windows);
  const focus = seen.windows.find((w) => w.focused);
  return JSON.stringify({
    overviewShown: seen.overview,
    panelMapped: Boolean(panel),
    panelOnScreen: panel?.onScreen ?? false,
    panelFocused: panel?.focused ?? false,
    panelAsOverviewPreview: panel?.inOverview ?? false,
    focusWindow: focus ? focus.instance : null,
    shellHoldsKeys: seen.shellHasKeys,
  });
}

// Opens the panel by `open` while the overview is up, and waits for it to
// be on screen with the focus, which takes leaving the overview. What it
// found is told as diagnostics either way; the shell is left with the
// overview closed and the panel hidden.
async function measureOverview(t, gnome, open) {
  await gnome.showOverview();
  try {
    await open();
    // kelpa has acted once its panel window is mapped, seen or not.
    await waitFor(async () => GnomeShell.panelOf(await gnome.windows()), {
      ms: 20000,
      interval: 100,
      what: "kelpa to map its panel",
    });
    try {
      await gnome.waitForPanelShownAndFocused({ ms: 5000, what: "the panel out of the overview with the focus" });
      t.diagnostic(`with the overview up: ${describeOverview(await gnome.snapshot())}`);
    } catch (error) {
      t.diagnostic(`with the overview up: ${describeOverview(await gnome.snapshot())}`);
      throw error;
    }
  } finally {
    const wasUp = (await gnome.state()).overview;
    if (wasUp) {
      await gnome.hideOverview();
      const closed = await gnome.waitForPanelShownAndFocused({ ms: 10000 }).then(
        ({ seen }) => seen,
        () => gnome.snapshot(),
      );
      t.diagnostic(`once the overview is closed: ${describeOverview(closed)}`);
    }
    if (await gnome.panel()) {
      await gnome.runKelpa(["--toggle"]);
      await gnome.waitForPanelHidden();
    }
  }
}

describe("kelpa in stock GNOME Shell, with no tray", { skip, timeout: SUITE_TIMEOUT }, () => {
  let gnome;
  let other; // another application's window, under where the panel goes

  before(async () => {
    gnome = await startGnomeShell();
    other = await gnome.openOtherWindow("other-app", { x: 760, y: 100 });
  });

  after(async () => {
    await gnome?.stop();
  });

  test("the first launch shows the borderless panel at the top right of the work area, above the focused window, with the focus; launching again hides it", async () => {
    const first = gnome.startKelpa([]);
    const { panel, seen } = await telling(
      first,
      gnome.waitForPanelShownAndFocused({ ms: 45000, what: "the panel after the first launch" }),
    );
    // No layer-shell in GNOME: an X11 window on XWayland.
    assert.equal(panel.x11, true, "kelpa runs on XWayland");
    assert.equal(panel.decorated, false, "the panel has no title bar");
    const work = seen.workArea;
    assert.ok(work.y > 0, `the work area starts below the top bar: ${JSON.stringify(work)}`);
    assert.deepEqual(
      { x: panel.x, y: panel.y, width: panel.width, height: panel.height },
      { x: work.x + work.width - MARGIN - PANEL.width, y: work.y + MARGIN, ...PANEL },
    );
    const stacking = seen.windows.map((w) => w.id);
    assert.ok(stacking.indexOf(panel.id) > stacking.indexOf(other.id), `stacking, bottom first: ${stacking.join(" ")}`);

    const again = await gnome.runKelpa([]);
    assert.deepEqual({ code: again.code, signal: again.signal }, { code: 0, signal: null }, again.err);
    await gnome.waitForPanelHidden({ what: "the panel hidden by a second launch" });
    assert.equal(first.child.exitCode, null, "the first kelpa keeps running");
  });

  test("kelpa --toggle shows the panel with the focus taken from the other window, and hides it", async () => {
    for (let round = 0; round < 2; round++) {
      // The user has just worked in the other application.
      await gnome.focus(other.id);
      let run = await gnome.runKelpa(["--toggle"]);
      assert.deepEqual({ code: run.code, signal: run.signal }, { code: 0, signal: null }, run.err);
      const { panel, seen } = await gnome.waitForPanelShownAndFocused({ what: `the panel after kelpa --toggle (round ${round + 1})` });
      const work = seen.workArea;
      assert.deepEqual({ x: panel.x, y: panel.y }, { x: work.x + work.width - MARGIN - PANEL.width, y: work.y + MARGIN });
      run = await gnome.runKelpa(["--toggle"]);
      assert.deepEqual({ code: run.code, signal: run.signal }, { code: 0, signal: null }, run.err);
      await gnome.waitForPanelHidden({ what: `the panel hidden by kelpa --toggle (round ${round + 1})` });
    }
  });

  test(
    "the panel stays out of the window switcher (Alt+Tab)",
    { todo: "mutter lists a dialog with no parent window in Alt+Tab and the overview, whatever its skip-taskbar hint" },
    async () => {
      await gnome.runKelpa(["--toggle"]);
      const { panel } = await gnome.waitForPanelShownAndFocused({ what: "the panel after kelpa --toggle" });
      try {
        assert.equal(panel.inSwitcher, false, "the panel is in the window switcher (Alt+Tab)");
      } finally {
        await gnome.runKelpa(["--toggle"]);
        await gnome.waitForPanelHidden();
      }
    },
  );

  test(
    "kelpa --toggle while the overview shows brings the panel out of it with the focus",
    async (t) => {
      await measureOverview(t, gnome, async () => {
        const run = await gnome.runKelpa(["--toggle"]);
        assert.equal(run.code, 0, run.err);
      });
    },
  );
});

describe("kelpa in GNOME Shell with the AppIndicator extension", {
  timeout: SUITE_TIMEOUT,
  skip: skip || (appIndicatorMissing ? `the ${APPINDICATOR} extension is not installed (gnome-shell-extension-appindicator, scripts/setup.sh)` : false),
}, () => {
  let gnome;
  let kelpa;
  let icon; // kelpa's icon in the top bar
  let bar; // the top bar

  before(async () => {
    gnome = await startGnomeShell({ extensions: [APPINDICATOR] });
    await waitFor(() => gnome.hasBusName("org.kde.StatusNotifierWatcher"), { ms: 20000, what: "the extension's StatusNotifierWatcher" });
    // As at login: the icon, no panel.
    kelpa = gnome.startKelpa(["--background"]);
    icon = await telling(kelpa, gnome.trayIcon({ ms: 90000 }));
    bar = await gnome.run(`() => {
      const [x, y] = Main.panel.get_transformed_position();
      const [width, height] = Main.panel.get_transformed_size();
      return { x, y, width, height };
    }`);
  });

  after(async () => {
    await gnome?.stop();
  });

  test("kelpa's icon shows on the right of the top bar, and a start as at login shows no panel", async () => {
    assert.ok(icon.y >= bar.y && icon.y + icon.height <= bar.y + bar.height, `icon ${JSON.stringify(icon)} in bar ${JSON.stringify(bar)}`);
    assert.ok(icon.x > SCREEN.width / 2, `icon ${JSON.stringify(icon)}`);
    assert.equal(await gnome.panel(), null);
    assert.equal(kelpa.child.exitCode, null, kelpa.output.err);
  });

  test("a double click on the icon shows the panel under it with the focus; another hides it", async () => {
    const at = centre(icon);
    await gnome.click(at.x, at.y, 2);
    const { panel, seen } = await gnome.waitForPanelShownAndFocused({ what: "the panel after a double click on the icon" });
    assert.equal(seen.menuOpen, false, "a double click activates the icon rather than opening its menu");
    assert.equal(panel.x11, true, "kelpa runs on XWayland");
    assert.equal(panel.decorated, false, "the panel has no title bar");
    assert.deepEqual({ width: panel.width, height: panel.height }, PANEL);
    // The extension tells kelpa only the point clicked, not the icon's size:
    // the panel drops below the bar, its gap to the bar at most the gap it
    // keeps below an icon, and its side held the margin off the screen's
    // edge, over the icon.
    const bottom = bar.y + bar.height;
    assert.ok(panel.y >= bottom && panel.y <= bottom + GAP, `panel at y ${panel.y}, the bar ends at ${bottom}`);
    const screen = { x: 0, y: 0, ...SCREEN };
    assert.equal(panel.x, expectedPanelPosition(icon, screen, PANEL).x);
    assert.ok(panel.x <= at.x && at.x < panel.x + panel.width, `panel from x ${panel.x}, icon at ${at.x}`);

    await gnome.click(at.x, at.y, 2);
    await gnome.waitForPanelHidden({ what: "the panel hidden by a second double click" });
    assert.equal((await gnome.state()).menuOpen, false, "the icon's menu stays closed");
  });

  test("a single click opens the icon's menu, and its Show item shows the panel with the focus", async () => {
    const at = centre(icon);
    await gnome.click(at.x, at.y, 1);
    const item = await gnome.menuItem("Show kelpa");
    const target = centre(item);
    await gnome.click(target.x, target.y, 1);
    const { panel, seen } = await gnome.waitForPanelShownAndFocused({ what: "the panel after the menu's Show item" });
    assert.equal(seen.menuOpen, false);
    assert.ok(panel.y >= bar.y + bar.height, `panel at y ${panel.y}`);
    const run = await gnome.runKelpa(["--toggle"]);
    assert.equal(run.code, 0, run.err);
    await gnome.waitForPanelHidden();
  });

  test(
    "a double click on the icon while the overview shows brings the panel out of it with the focus",
    async (t) => {
      await measureOverview(t, gnome, async () => {
        const at = centre(icon);
        await gnome.click(at.x, at.y, 2);
      });
    },
  );
});
