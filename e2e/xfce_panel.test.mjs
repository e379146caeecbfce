// kelpa inside the real XFCE panel (xfce4-panel 4.18) under Xvfb and
// openbox, with one bar along the top holding the status tray. The tray
// takes kelpa's StatusNotifierItem and draws it as a button of its own, so
// the icon is found in the bar's pixels; everything else is read from the X
// server: the panel window's place and size, the window with the focus and
// _NET_ACTIVE_WINDOW, the work area the bar leaves. The page is driven
// through WebDriver only to read what the settings say.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { KELPA, expectedPanelPosition, sleep, waitFor } from "./lib/desktop.mjs";
import { ARTIFACTS, GRAB_KEY } from "./lib/journey.mjs";
import { Session, startDriver } from "./lib/webdriver.mjs";
import {
  TRAY_ICON_SIZE,
  activeWindow,
  barPixels,
  clickMiddle,
  glyphOnBar,
  iconAround,
  itemsInTray,
  missingPrograms,
  moveTray,
  restPointer,
  settledBar,
  startXfce,
  waitForPanelActive,
} from "./lib/xfce.mjs";

const PANEL = { width: 412, height: 560 };
const MARGIN = 12; // the panel's distance from the screen's edges
const GAP = 10; // between the icon and the panel
// GTK's double-click time is 400 ms: two clicks on the icon closer than
// that read as one double click.
const PAST_DOUBLE_CLICK = 500;
const SETTINGS_KEY = "kelpa.settings.v1";

const missing = missingPrograms();

describe("kelpa in the XFCE panel's status tray", { skip: missing.length ? `not installed: ${missing.join(", ")} (scripts/setup.sh)` : false }, () => {
  let desktop;
  let driver;
  let session;
  let bare; // the bar before kelpa's icon came
  let screen; // the work area the bar leaves

  // A failing check leaves a picture of the screen behind.
  function onScreen(body) {
    return async (context) => {
      try {
        await body(context);
      } catch (error) {
        mkdirSync(ARTIFACTS, { recursive: true });
        const file = join(ARTIFACTS, `xfce-${context.name.replace(/[^a-z0-9]+/gi, "-").slice(0, 60)}-${Date.now()}.png`);
        await desktop.x("import", "-window", "root", file).then(
          () => (error.message += `\n    on screen: ${file}`),
          () => {},
        );
        error.message += `\n    kelpa said: ${driver.log().slice(-1000) || "nothing"}`;
        // The next check starts from the hidden panel.
        if (await desktop.isPanelShown().catch(() => false)) {
          await desktop.runKelpa(["--toggle"]);
          await desktop.waitForPanelHidden().catch(() => {});
        }
        throw error;
      }
    };
  }

  const glyph = (within, what) => glyphOnBar(desktop, bare, { within, what });

  before(async () => {
    desktop = await startXfce({ trayAt: "right" });
    screen = desktop.screen;
    bare = await settledBar(desktop);
    driver = await startDriver(desktop.env);
    session = await Session.create(driver, KELPA, ["--automation", "--background"]);
    await session.setTimeouts({ script: 30000 });
    await waitFor(() => session.execute("return Boolean(document.querySelector('.app-shell'))"), {
      ms: 30000,
      what: "the page to render",
    });
    // A notebook already chosen, as on any day after the first, so that the
    // settings open rather than the welcome.
    const notebook = join(desktop.env.HOME, "notebook");
    await mkdir(notebook);
    await session.execute(
      `localStorage.setItem(${JSON.stringify(SETTINGS_KEY)}, arguments[0]);
       window.__replaced = true;
       setTimeout(() => location.reload(), 0);`,
      [JSON.stringify({ notebookPath: notebook })],
    );
    await waitFor(
      () =>
        session
          .execute("return !window.__replaced && document.readyState === 'complete' && Boolean(document.querySelector('.app-shell'));")
          .catch(() => false),
      { ms: 30000, what: "the page to reload with a notebook" },
    );
  });

  after(async () => {
    await session?.delete();
    await driver?.stop();
    await desktop?.stop();
  });

  test(
    "one kelpa icon shows, in the tray at the right of the bar: the D-Bus item, readable, and no XEmbed icon beside it",
    onScreen(async () => {
      const drawn = await glyph([0.75, 1], "kelpa's icon at the right of the bar");
      assert.ok(screen.y > 0 && drawn.y + drawn.height <= screen.y, `icon ${JSON.stringify(drawn)}, work area ${JSON.stringify(screen)}`);
      // All that changed on the bar fits one icon: a second one beside it
      // would widen the change.
      assert.ok(drawn.width <= TRAY_ICON_SIZE && drawn.height <= TRAY_ICON_SIZE, `changed on the bar: ${JSON.stringify(drawn)}`);
      assert.deepEqual(
        (await itemsInTray(desktop)).map((item) => item.replace(/-\d+-/, "-PID-")),
        ["org.kde.StatusNotifierItem-PID-1/StatusNotifierItem"],
      );
      // The tray takes XEmbed icons too; kelpa's GtkStatusIcon stays out.
      await assert.rejects(desktop.trayIcon({ ms: 1500 }), /kelpa's tray icon/);

      // The glyph stands out from the bar's own colour beside it.
      const bar = await barPixels(desktop);
      const luminance = (x, y) => {
        const i = (y * bar.width + x) * 3;
        return (0.2126 * bar.pixels[i] + 0.7152 * bar.pixels[i + 1] + 0.0722 * bar.pixels[i + 2]) / 255;
      };
      const background = luminance(drawn.x - 4, drawn.y);
      let contrast = 0;
      for (let y = drawn.y; y < drawn.y + drawn.height; y++) {
        for (let x = drawn.x; x < drawn.x + drawn.width; x++) contrast = Math.max(contrast, Math.abs(luminance(x, y) - background));
      }
      assert.ok(contrast > 0.5, `the glyph is barely visible on the bar (contrast ${contrast.toFixed(2)})`);
    }),
  );

  test(
    "a click on the icon drops the borderless panel under it with the focus, centred or kept off the screen's edge; a second click hides it",
    onScreen(async () => {
      const cases = [
        { trayAt: "right", within: [0.75, 1], left: () => screen.x + screen.width - MARGIN - PANEL.width },
        { trayAt: "center", within: [0.4, 0.6], left: (icon) => icon.x + Math.round((icon.width - PANEL.width) / 2) },
        { trayAt: "left", within: [0, 0.25], left: () => screen.x + MARGIN },
      ];
      for (const c of cases) {
        await moveTray(desktop, c.trayAt);
        const icon = iconAround(await glyph(c.within, `kelpa's icon at the ${c.trayAt} of the bar`));
        assert.equal(await desktop.isPanelShown(), false, c.trayAt);

        await clickMiddle(desktop, icon);
        const panel = await waitForPanelActive(desktop, `the panel after a click on the icon at the ${c.trayAt}`);
        assert.deepEqual({ width: panel.width, height: panel.height }, PANEL, c.trayAt);
        assert.deepEqual(await desktop.frameExtents(panel.window), { left: 0, right: 0, top: 0, bottom: 0 }, c.trayAt);
        const at = { x: panel.x, y: panel.y };
        const where = `tray at the ${c.trayAt}, icon ${JSON.stringify(icon)}, work area ${JSON.stringify(screen)}`;
        assert.deepEqual(at, { x: c.left(icon), y: icon.y + icon.height + GAP }, where);
        assert.deepEqual(at, expectedPanelPosition(icon, screen, PANEL), where);

        await sleep(PAST_DOUBLE_CLICK);
        await clickMiddle(desktop, icon);
        await desktop.waitForPanelHidden();
        await sleep(PAST_DOUBLE_CLICK);
      }
    }),
  );

  // The launches below give no point, so the panel comes where the last
  // click on the icon put it. The pointer has left the icon by then: the
  // menu entry, or the keyboard, is elsewhere.
  const relaunchCases = [
    { trayAt: "right", within: [0.75, 1] },
    { trayAt: "left", within: [0, 0.25] },
  ];
  for (const c of relaunchCases) {
    test(
      `launching kelpa again, as its menu entry does, toggles the running one's panel, and so does kelpa --toggle; it shows where the last click put it (tray at the ${c.trayAt})`,
      onScreen(async () => {
        await moveTray(desktop, c.trayAt);
        const icon = iconAround(await glyph(c.within, `kelpa's icon at the ${c.trayAt} of the bar`));
        await clickMiddle(desktop, icon);
        const clicked = await waitForPanelActive(desktop, "the panel after a click on the icon");
        await sleep(PAST_DOUBLE_CLICK);
        await clickMiddle(desktop, icon);
        await desktop.waitForPanelHidden();
        await restPointer(desktop);

        for (const args of [[], ["--toggle"]]) {
          const name = ["kelpa", ...args].join(" ");
          for (const shown of [true, false]) {
            const run = await desktop.runKelpa(args);
            assert.deepEqual({ code: run.code, signal: run.signal }, { code: 0, signal: null }, `${name}: ${run.output.err}`);
            if (!shown) {
              await desktop.waitForPanelHidden();
              continue;
            }
            const panel = await waitForPanelActive(desktop, `the panel shown by ${name}`);
            assert.deepEqual({ x: panel.x, y: panel.y }, { x: clicked.x, y: clicked.y }, `${name}, icon ${JSON.stringify(icon)}`);
          }
        }
        // The launches that only toggled brought no icon of their own.
        assert.equal((await itemsInTray(desktop)).length, 1);
        assert.deepEqual(iconAround(await glyph(c.within)), icon);
      }),
    );
  }

  test(
    "the settings say the shortcut is active, and it is: kelpa holds Ctrl+Shift+M, and the keys toggle the panel over another window",
    onScreen(async () => {
      await clickMiddle(desktop, iconAround(await glyph()));
      const panel = await waitForPanelActive(desktop, "the panel after a click on the icon");
      const gear = await waitFor(
        () =>
          session.execute(`const e = document.querySelector('button[aria-label="Open settings"]');
            if (!e) return null;
            const r = e.getBoundingClientRect();
            return r.width > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;`),
        { what: "the settings button" },
      );
      await clickMiddle(desktop, { x: panel.x + Math.round(gear.x), y: panel.y + Math.round(gear.y), width: 1, height: 1 });
      let line = null;
      await waitFor(
        async () => {
          line = await session.execute(`const e = document.querySelector('section[aria-label="Shortcut"] .field-status');
            return e ? e.textContent : null;`);
          return line === "Active: Ctrl+Shift+M";
        },
        { ms: 20000, what: "the shortcut's status line to say it is active", state: () => line },
      );

      // Another X client cannot take the combination: kelpa holds it.
      const other = spawnSync(GRAB_KEY, ["Ctrl+Shift+M"], { env: desktop.env, stdio: ["ignore", "pipe", "pipe"], encoding: "utf8" });
      assert.notEqual(other.status, 0, `grab-key took Ctrl+Shift+M: ${other.stdout}${other.error ?? ""}`);
      assert.match(other.stderr, /refused/);

      await desktop.x("xdotool", "key", "ctrl+shift+m");
      await desktop.waitForPanelHidden();
      const { window: otherWindow } = await desktop.openOtherWindow();
      assert.equal(await activeWindow(desktop), otherWindow);
      await desktop.x("xdotool", "key", "ctrl+shift+m");
      await waitForPanelActive(desktop, "the panel shown by Ctrl+Shift+M over another window");
      await desktop.x("xdotool", "key", "ctrl+shift+m");
      await desktop.waitForPanelHidden();
    }),
  );
});
