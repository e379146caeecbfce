// A real StatusNotifierItem host under Xvfb: Debian's status-notifier-watcher
// and gtk-sni-tray-standalone (a bar along the top of the screen). kelpa's
// icon appears in the bar, and a real pointer click on it drops the panel
// near the icon.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { sleep, startDesktop, waitFor } from "./lib/desktop.mjs";

const BAR_SIZE = 30;

describe("kelpa in gtk-sni-tray-standalone", () => {
  let desktop;
  let bar;
  before(async () => {
    desktop = await startDesktop({ tray: "none" });
    const watcher = desktop.startService("status-notifier-watcher", []);
    await waitFor(
      async () => (await desktop.gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "org.kde.StatusNotifierWatcher")).includes("true"),
      { what: "status-notifier-watcher" },
    );
    desktop.startService("gtk-sni-tray-standalone", ["--top", "--beginning", "--size", String(BAR_SIZE)]);
    bar = await waitFor(
      async () => {
        for (const window of await desktop.search("--onlyvisible", "--name", ".")) {
          const g = await desktop.geometry(window).catch(() => null);
          if (g && g.mapped && g.height === BAR_SIZE && g.width > 300) return g;
        }
        return null;
      },
      { ms: 20000, what: "the tray bar" },
    );
    void watcher;
    desktop.startKelpa();
  });
  after(() => desktop?.stop());

  test("the icon appears in the bar and a click on it drops the panel below it; another click hides it", async () => {
    // The bar draws kelpa's icon at its start once the item is registered.
    await waitFor(
      async () => (await desktop.gdbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")).includes("StatusNotifierItem"),
      { ms: 20000, what: "kelpa's item in the watcher" },
    );
    await sleep(1000);
    const click = { x: bar.x + Math.floor(BAR_SIZE / 2), y: bar.y + Math.floor(BAR_SIZE / 2) };
    await desktop.x("xdotool", "mousemove", String(click.x), String(click.y), "click", "1");
    const panel = await desktop.waitForPanelShownAndFocused();
    // Below the bar, its left edge near the icon.
    assert.ok(panel.y >= bar.y + BAR_SIZE && panel.y <= bar.y + BAR_SIZE + 30, `panel at y ${panel.y}`);
    assert.ok(panel.x <= click.x && panel.x + panel.width >= click.x, `panel at x ${panel.x}`);

    // A second click on the icon hides the panel again. It comes after the
    // double-click time, or the bar reads the two clicks as one double click.
    await sleep(800);
    await desktop.x("xdotool", "click", "1");
    await desktop.waitForPanelHidden();
  });
});
