// The panel under the tray icon, on a real X server with a window manager
// and a system tray: placement, toggling, hiding on focus loss, quitting and
// the single running instance.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { expectedPanelPosition, sleep, startDesktop, waitFor } from "./lib/desktop.mjs";

const PANEL = { width: 412, height: 560 };

// Starts kelpa on `desktop` and waits for its tray icon.
async function launch(desktop) {
  const kelpa = desktop.startKelpa();
  await desktop.trayIcon();
  return kelpa;
}

for (const trayAt of ["center", "right", "bottom"]) {
  describe(`tray icon at the ${trayAt} of its bar`, () => {
    let desktop;
    before(async () => {
      desktop = await startDesktop({ trayAt });
      await launch(desktop);
    });
    after(() => desktop?.stop());

    test("starts hidden; a click drops the panel under the icon, focused; a second click hides it", async () => {
      assert.equal(await desktop.isPanelShown(), false);
      const icon = await desktop.clickTray();
      const panel = await desktop.waitForPanelShownAndFocused();
      const screen = { x: 0, y: 0, ...(await desktop.screenSize()) };
      assert.deepEqual({ width: panel.width, height: panel.height }, PANEL);
      assert.deepEqual({ x: panel.x, y: panel.y }, expectedPanelPosition(icon, screen, PANEL));
      const state = await desktop.x("xprop", "-id", panel.window, "_NET_WM_STATE");
      for (const flag of ["_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"]) {
        assert.match(state, new RegExp(flag));
      }

      await desktop.clickTray();
      await desktop.waitForPanelHidden();
    });

    test("the icon stands out from its tray: the glyph takes the colour the tray asks for", async () => {
      const icon = await desktop.trayIcon();
      const pixels = await desktop.x(
        "import", "-window", "root", "-crop", `${icon.width}x${icon.height}+${icon.x}+${icon.y}`, "txt:-",
      );
      // Lines read "x,y: (r,g,b) ..."; the tray's own background fills the
      // corners, and the glyph must differ from it clearly somewhere.
      const luminance = [...pixels.matchAll(/^\d+,\d+: \((\d+),(\d+),(\d+)/gm)].map(
        ([, r, g, b]) => (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255,
      );
      assert.ok(luminance.length >= icon.width * icon.height, "the icon's pixels were read");
      const background = luminance[0];
      const contrast = Math.max(...luminance.map((value) => Math.abs(value - background)));
      assert.ok(contrast > 0.5, `the glyph is barely visible on its tray (contrast ${contrast.toFixed(2)})`);
    });
  });
}

describe("a screen at scale 2", () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop({ width: 2880, height: 1800, trayAt: "center" });
    desktop.startKelpa(["--background"], { GDK_SCALE: "2" });
    await desktop.trayIcon();
  });
  after(() => desktop?.stop());

  test("the panel is twice the size in device pixels and still lands under the icon", async () => {
    const icon = await desktop.clickTray();
    const panel = await desktop.waitForPanelShownAndFocused();
    const screen = { x: 0, y: 0, ...(await desktop.screenSize()) };
    const doubled = { width: PANEL.width * 2, height: PANEL.height * 2 };
    assert.deepEqual({ width: panel.width, height: panel.height }, doubled);
    // GTK works in whole logical pixels, so the position can land one device
    // pixel off the rule's.
    const expected = expectedPanelPosition(icon, screen, doubled);
    assert.ok(Math.abs(panel.x - expected.x) <= 1, `x ${panel.x} vs ${expected.x}`);
    assert.ok(Math.abs(panel.y - expected.y) <= 1, `y ${panel.y} vs ${expected.y}`);
  });
});

describe("one running kelpa", () => {
  let desktop;
  let kelpa;
  before(async () => {
    desktop = await startDesktop();
    kelpa = await launch(desktop);
  });
  after(() => desktop?.stop());

  test("holding the left button down does nothing until it comes up", async () => {
    const icon = await desktop.trayIcon();
    await desktop.x("xdotool", "mousemove", String(icon.x + 5), String(icon.y + 5), "mousedown", "1");
    await sleep(300);
    assert.equal(await desktop.isPanelShown(), false);
    await desktop.x("xdotool", "mouseup", "1");
    await desktop.waitForPanelShownAndFocused();
    await desktop.clickTray();
    await desktop.waitForPanelHidden();
  });

  test("another window taking the focus hides the panel", async () => {
    await desktop.clickTray();
    await desktop.waitForPanelShownAndFocused();
    await desktop.openOtherWindow();
    await desktop.waitForPanelHidden();
  });

  test("the panel shown again comes back on top of the other window, focused", async () => {
    await desktop.clickTray();
    const panel = await desktop.waitForPanelShownAndFocused();
    assert.equal(panel.width, PANEL.width);
  });

  test("launching kelpa again toggles the running panel and ends with status 0", async () => {
    await desktop.clickTray();
    await desktop.waitForPanelHidden();
    for (const shown of [true, false, true]) {
      const again = await desktop.runKelpa();
      assert.deepEqual({ code: again.code, signal: again.signal }, { code: 0, signal: null });
      if (shown) await desktop.waitForPanelShownAndFocused();
      else await desktop.waitForPanelHidden();
    }
    // A login start that finds kelpa running leaves its panel as it is.
    const login = await desktop.runKelpa(["--background"]);
    assert.deepEqual({ code: login.code, signal: login.signal }, { code: 0, signal: null });
    await sleep(300);
    assert.equal(await desktop.isPanelShown(), true);
    // Still one tray icon.
    const icons = [];
    for (const window of await desktop.search("--onlyvisible", "--classname", "^kelpa$")) {
      const geometry = await desktop.geometry(window);
      if (geometry.mapped && geometry.width <= 64 && geometry.height <= 64) icons.push(window);
    }
    assert.equal(icons.length, 1);
    assert.equal(kelpa.child.exitCode, null);
  });

  test("the window manager's close only hides the panel", async () => {
    await desktop.waitForPanelShownAndFocused();
    // openbox closes the focused window on Alt+F4.
    await desktop.x("xdotool", "key", "alt+F4");
    await desktop.waitForPanelHidden();
    assert.equal(kelpa.child.exitCode, null);
    await desktop.clickTray();
    await desktop.waitForPanelShownAndFocused();
  });

  test("a right click opens the menu without toggling; Quit kelpa ends with status 0", async () => {
    if (await desktop.isPanelShown()) {
      await desktop.clickTray();
      await desktop.waitForPanelHidden();
    }
    await desktop.clickTray(3);
    const menu = await waitFor(
      async () => {
        for (const window of await desktop.search("--onlyvisible", "--classname", "^kelpa$")) {
          const geometry = await desktop.geometry(window);
          if (geometry.mapped && geometry.width > 64 && geometry.width < 400 && geometry.height < 100) {
            return geometry;
          }
        }
        return null;
      },
      { what: "the tray menu" },
    );
    assert.equal(await desktop.isPanelShown(), false);
    // The menu's one item fills it.
    await desktop.x("xdotool", "mousemove", String(menu.x + 20), String(menu.y + Math.floor(menu.height / 2)));
    await sleep(100);
    await desktop.x("xdotool", "click", "1");
    assert.deepEqual(await kelpa.exited, { code: 0, signal: null });
    assert.doesNotMatch(kelpa.output.err, /CRITICAL|WARNING/);
  });
});

describe("keys", () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop();
  });
  after(() => desktop?.stop());

  test("Ctrl+Q in the focused panel quits with status 0", async () => {
    const kelpa = await launch(desktop);
    await desktop.clickTray();
    await desktop.waitForPanelShownAndFocused();
    await desktop.x("xdotool", "key", "ctrl+q");
    assert.deepEqual(await kelpa.exited, { code: 0, signal: null });
  });

  test("a terminate signal ends kelpa cleanly with status 0", async () => {
    const kelpa = await launch(desktop);
    kelpa.child.kill("SIGTERM");
    assert.deepEqual(await kelpa.exited, { code: 0, signal: null });
  });
});

test("without an X display kelpa says why on standard error and exits non-zero", async () => {
  const { spawnSync } = await import("node:child_process");
  const { KELPA } = await import("./lib/desktop.mjs");
  const result = spawnSync(KELPA, [], { env: { PATH: process.env.PATH, HOME: "/nonexistent" }, encoding: "utf8" });
  assert.notEqual(result.status, 0);
  assert.match(result.stderr, /^kelpa could not start: .*display/m);
});

test("an unknown option is refused with a message", async () => {
  const { spawnSync } = await import("node:child_process");
  const { KELPA } = await import("./lib/desktop.mjs");
  const result = spawnSync(KELPA, ["--bogus"], { encoding: "utf8" });
  assert.notEqual(result.status, 0);
  assert.match(result.stderr, /--bogus/);
});
