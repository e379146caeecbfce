// kelpa inside a real KDE Plasma 5.27 on Wayland: kwin_wayland headless
// (its virtual backend, with XWayland), plasmashell with its default panel
// along the bottom and the system tray on it, and xdg-desktop-portal with
// the KDE backend, on a private session bus. KWin 5.27's layer shell (version
// 3) cannot give a layer surface the keyboard on demand, so kelpa's panel is
// an X11 window on XWayland, which KWin places where kelpa asks; KWin's
// scripting lists it with the other windows, so its place, its size and
// whether it is the active window are read from KWin itself. The tray draws kelpa's
// StatusNotifierItem itself: the icon is found in the bar's pixels (KWin's
// screenshots), and clicked with KWin's fake input pointer.
//
// Where kelpa does not yet do what a KDE user needs, the case is marked as
// to do, with the figures it saw in its failure, and the rest of the file
// still runs.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { expectedPanelPosition, sleep, waitFor } from "./lib/desktop.mjs";
import { KEY_ESCAPE, SCREEN, missingPrograms, newIconInTray, settledPixels, startPlasma } from "./lib/kde.mjs";

const PANEL = { width: 412, height: 560 };
const GAP = 10; // between the icon and the panel
// GTK's double-click time is 400 ms: two clicks on the icon closer than
// that read as one double click.
const PAST_DOUBLE_CLICK = 500;
// What opens when KDE's portal is asked to bind a shortcut.
const SETTINGS = /systemsettings|kcmshell5|kcm_keys|plasma-open-settings|kde-open5|xdg-open/;

const missing = missingPrograms();

describe("kelpa in KDE Plasma 5.27 on Wayland (kwin_wayland, plasmashell's tray, the KDE portal)", { skip: missing.length ? `not installed: ${missing.join(", ")} (scripts/setup.sh)` : false }, () => {
  let plasma;
  let kelpa;
  let monitor; // every GlobalShortcuts call on the bus, from before kelpa started
  let found; // the tray and kelpa's icon in it, as found in the bar's pixels
  let icon;
  let bareTray; // the tray before kelpa's icon came

  // kelpa's panel as KWin has it (the click-away surface kelpa puts behind
  // it covers the whole screen), with whether it is KWin's active window;
  // null while hidden.
  async function panel() {
    const { windows, active } = await plasma.windows();
    const shown = windows.filter((w) => w.resourceClass === "kelpa" && w.width < SCREEN.width);
    assert.ok(shown.length <= 1, `more than one panel: ${JSON.stringify(shown)}`);
    return shown.length ? { ...shown[0], active: shown[0].id === active, activeWindow: windows.find((w) => w.id === active) ?? null } : null;
  }

  const waitForPanel = (what) => waitFor(panel, { ms: 15000, interval: 100, what });
  const waitForHidden = (what, ms = 15000) => waitFor(async () => (await panel()) === null, { ms, interval: 100, what });
  // The cases to do look for what kelpa does not do yet: they wait less
  // long for it, so that the file ends in time while they fail.
  const NOT_YET = 6000;

  // The next case starts from the hidden panel, whatever this one left.
  async function hide() {
    if (!(await panel())) return;
    await plasma.runKelpa(["--toggle"]);
    await waitForHidden("the panel hidden for the next case");
    await sleep(PAST_DOUBLE_CLICK);
  }

  // The GlobalShortcuts calls dbus-monitor has printed, by member.
  const shortcutCalls = () => [...monitor.output.out.matchAll(/interface=org\.freedesktop\.portal\.GlobalShortcuts; member=(\w+)/g)].map((m) => m[1]);

  before(async () => {
    plasma = await startPlasma();
    monitor = plasma.start("dbus-monitor", ["--session", "interface='org.freedesktop.portal.GlobalShortcuts'"]);
    await waitFor(() => monitor.output.out.includes("NameLost"), { what: `dbus-monitor (${monitor.output.err})` });
    bareTray = await settledPixels(plasma, plasma.tray, "the tray to be drawn");
    kelpa = plasma.startKelpa(["--background"]);
    found = await newIconInTray(plasma, bareTray, `kelpa's icon in the tray (${kelpa.output.err.slice(-500)})`);
    icon = found.icons[0];
    // The page loads behind the hidden panel; let it, so that the first
    // showing is drawn complete.
    await sleep(1000);
  });

  after(async () => {
    await plasma?.stop();
  });

  // The portal calls after `from` (an index into the monitor's list), once
  // kelpa has made its decision: it answers the listing on its main loop
  // and binds there if it binds at all, so once its main loop has answered a
  // call of ours, a bind it sent is on the bus before a signal we emit after.
  async function decidedCalls(from) {
    await waitFor(() => shortcutCalls().slice(from).includes("ListShortcuts"), {
      ms: 30000,
      what: "kelpa to list its shortcuts",
      state: shortcutCalls,
    });
    await plasma.gdbus("dev.kelpa.Kelpa", "/dev/kelpa/Kelpa", "org.gtk.Actions.List");
    await plasma.tool("gdbus", ["emit", "--session", "--object-path", "/kelpa/tests", "--signal", "org.freedesktop.portal.GlobalShortcuts.Barrier"]);
    await waitFor(() => shortcutCalls().slice(from).includes("Barrier"), { what: "the monitor to see the barrier" });
    return shortcutCalls().slice(from).filter((member) => member !== "Barrier");
  }

  const settingsProcesses = () => plasma.sessionProcesses().filter((p) => SETTINGS.test(p.command.join(" ")));

  test("the first start asks KDE once to bind the shortcut; a plain start after that lists it and binds nothing, so no System Settings opens", async () => {
    // A fresh home: KDE holds nothing for kelpa, so it is asked to bind, and
    // shows its Shortcuts settings for the new binding.
    assert.deepEqual(await decidedCalls(0), ["CreateSession", "ListShortcuts", "BindShortcuts"]);
    await waitFor(
      async () => (await plasma.windows()).windows.find((w) => SETTINGS.test(`${w.resourceClass} ${w.caption}`)) ?? null,
      { ms: 30000, interval: 250, what: "the settings window KDE opens for a bind" },
    ).catch(() => null);
    for (const { pid } of settingsProcesses()) process.kill(pid, "SIGTERM");
    await waitFor(() => settingsProcesses().length === 0, { what: "System Settings to close" });

    // kelpa starts again, as at the next login.
    const before = shortcutCalls().length;
    await plasma.stopKelpa(kelpa);
    kelpa = plasma.startKelpa(["--background"]);
    found = await newIconInTray(plasma, bareTray, `kelpa's icon in the tray again (${kelpa.output.err.slice(-500)})`);
    icon = found.icons[0];
    await sleep(1000);
    const calls = await decidedCalls(before);
    const opened = settingsProcesses();
    for (const { pid } of opened) process.kill(pid, "SIGTERM");
    assert.deepEqual(
      { calls, opened: opened.map((p) => p.command.join(" ")) },
      { calls: ["CreateSession", "ListShortcuts"], opened: [] },
    );
  });

  test("kelpa's one icon shows in Plasma's tray on the bar", async () => {
    assert.deepEqual(
      (await plasma.itemsInTray()).map((item) => item.replace(/-\d+-/, "-PID-")),
      ["org.kde.StatusNotifierItem-PID-1/StatusNotifierItem"],
    );
    assert.equal(found.icons.length, 1, `new in the tray: ${JSON.stringify(found.icons)}`);
    const { bar, tray } = { bar: plasma.bar, tray: found.tray };
    const inside = (r, outer) => r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width && r.y + r.height <= outer.y + outer.height;
    assert.ok(inside(icon, tray) && inside(tray, bar), `icon ${JSON.stringify(icon)}, tray ${JSON.stringify(tray)}, bar ${JSON.stringify(bar)}`);
    assert.ok(icon.width <= 32 && icon.height <= 32 && icon.width >= 8 && icon.height >= 8, `icon ${JSON.stringify(icon)}`);
    // The default panel: along the whole bottom of the screen.
    assert.deepEqual({ x: bar.x, width: bar.width, bottom: bar.y + bar.height }, { x: 0, width: SCREEN.width, bottom: SCREEN.height });
    assert.equal(kelpa.child.exitCode, null, kelpa.output.err);
    // A hidden panel leaves nothing of kelpa's on screen.
    assert.equal(await panel(), null);
  });

  test("a click on the icon shows the 412x560 panel, an X11 window on XWayland, horizontally at the icon", async () => {
    try {
      await plasma.click(icon);
      await plasma.rest();
      const shown = await waitForPanel("the panel after a click on the icon");
      assert.deepEqual({ width: shown.width, height: shown.height }, PANEL);
      // KWin 5.27's layer shell cannot give the keyboard on demand: kelpa
      // took the XWayland path.
      assert.equal(shown.x11, true);
      assert.equal(shown.pid, kelpa.child.pid);
      assert.equal(shown.x, expectedPanelPosition(icon, { x: 0, y: 0, ...SCREEN }, PANEL).x, `panel ${JSON.stringify(shown)}, icon ${JSON.stringify(icon)}`);
      // Still there a moment later: nothing took it away again.
      await sleep(PAST_DOUBLE_CLICK);
      assert.ok(await panel(), "the panel stays up after the click");
    } finally {
      await hide();
    }
  });

  test(
    "the panel shown by a click has the focus and stands just above the bar, clear of it; a second click on the icon hides it",
    async () => {
      try {
        await plasma.click(icon);
        await plasma.rest();
        const shown = await waitForPanel("the panel after a click on the icon");
        const where = `panel ${JSON.stringify(shown)}, bar ${JSON.stringify(plasma.bar)}, icon ${JSON.stringify(icon)}`;
        const problems = [];
        // kelpa puts the panel GAP above the icon's top edge; the icon
        // stands a few pixels inside the bar, so the panel's bottom edge
        // comes at most GAP above the bar's top edge, and never over it.
        const bottom = shown.y + shown.height;
        if (bottom > plasma.bar.y || bottom < plasma.bar.y - GAP) {
          problems.push(`its bottom edge is at y=${bottom}, not between ${plasma.bar.y - GAP} and the bar's top edge at y=${plasma.bar.y}`);
        }
        const active = await waitFor(async () => ((await panel())?.active ? true : null), { ms: NOT_YET, what: "the panel to be active" }).catch(
          () => false,
        );
        if (!active) problems.push(`KWin's active window is ${JSON.stringify((await panel())?.activeWindow ?? null)}, not the panel`);
        await sleep(PAST_DOUBLE_CLICK);
        await plasma.click(icon);
        await plasma.rest();
        const hidden = await waitForHidden("the panel hidden by a second click", NOT_YET).then(() => true, () => false);
        if (!hidden) problems.push("a second click on the icon left the panel up");
        assert.deepEqual(problems, [], where);
      } finally {
        await hide();
      }
    },
  );

  test("kelpa --toggle toggles the panel, and so does launching kelpa again; it comes where the last click put it", async () => {
    await plasma.click(icon);
    await plasma.rest();
    const clicked = await waitForPanel("the panel after a click on the icon");
    await hide();
    for (const args of [["--toggle"], []]) {
      const name = ["kelpa", ...args].join(" ");
      for (const show of [true, false]) {
        const run = await plasma.runKelpa(args);
        assert.deepEqual({ code: run.code, signal: run.signal }, { code: 0, signal: null }, `${name}: ${run.err}`);
        if (!show) {
          await waitForHidden(`the panel hidden by ${name}`);
          continue;
        }
        const shown = await waitForPanel(`the panel shown by ${name}`);
        assert.deepEqual(
          { x: shown.x, y: shown.y, width: shown.width, height: shown.height },
          { x: clicked.x, y: clicked.y, width: clicked.width, height: clicked.height },
          name,
        );
      }
    }
    // The launches that only toggled brought no icon of their own.
    assert.equal((await plasma.itemsInTray()).length, 1);
  });

  test(
    "the panel shown by kelpa --toggle or a second launch has the focus: Escape typed at once hides it",
    async () => {
      const problems = [];
      try {
        for (const args of [["--toggle"], []]) {
          const name = ["kelpa", ...args].join(" ");
          await plasma.runKelpa(args);
          await waitForPanel(`the panel shown by ${name}`);
          await plasma.key(KEY_ESCAPE);
          const hidden = await waitForHidden(`the panel hidden by Escape after ${name}`, NOT_YET).then(() => true, () => false);
          if (!hidden) {
            const now = await panel();
            problems.push(`${name}: Escape left the panel up; KWin's active window is ${JSON.stringify(now?.activeWindow ?? null)}`);
            await hide();
          }
        }
        assert.deepEqual(problems, []);
      } finally {
        await hide();
      }
    },
  );
});
