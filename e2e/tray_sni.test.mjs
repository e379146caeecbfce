// The StatusNotifierItem tray icon against a stand-in watcher and host on a
// private session bus: registration and properties, Activate with a click
// point, the dbusmenu menu, a restarting watcher, and the switch between the
// D-Bus icon and the XEmbed icon (never both).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { KELPA, ROOT, SYSTEM_PYTHON, expectedPanelPosition, startDesktop, waitFor } from "./lib/desktop.mjs";

const WATCHER = join(ROOT, "e2e/lib/fake_sni_watcher.py");
const ITEM_PATH = "/StatusNotifierItem";
const PANEL = { width: 412, height: 560 };

async function startWatcher(desktop, args = []) {
  const watcher = desktop.startService(SYSTEM_PYTHON, [WATCHER, ...args]);
  await watcher.waitForEvent((e) => e.event === "ready", { what: "the fake watcher" });
  return watcher;
}

// The item's properties as `gdbus` prints them: one "'Name': <value>" each.
async function itemProperties(desktop, service) {
  const text = await desktop.gdbus(service, ITEM_PATH, "org.freedesktop.DBus.Properties.GetAll", "org.kde.StatusNotifierItem");
  return text;
}

describe("kelpa as a StatusNotifierItem", () => {
  let desktop;
  let watcher;
  let kelpa;
  let service;
  before(async () => {
    desktop = await startDesktop();
    // The app's icon installed in the user's hicolor theme, as the package
    // installs it system-wide.
    const icons = join(desktop.env.XDG_DATA_HOME, "icons/hicolor/32x32/apps");
    mkdirSync(icons, { recursive: true });
    execFileSync(join(KELPA, "../kelpa-icon"), ["32", join(icons, "kelpa.png")]);
    watcher = await startWatcher(desktop);
    kelpa = desktop.startKelpa();
    const registered = await watcher.waitForEvent((e) => e.event === "registered", { what: "kelpa to register" });
    service = registered.service;
  });
  after(() => desktop?.stop());

  test("registers under a StatusNotifierItem name with the expected properties", async () => {
    assert.match(service, /^org\.kde\.StatusNotifierItem-\d+-1$/);
    const props = await itemProperties(desktop, service);
    for (const [name, value] of [
      ["Id", "<'kelpa-tray'>"],
      ["Title", "<'kelpa'>"],
      ["Category", "<'ApplicationStatus'>"],
      ["Status", "<'Active'>"],
      ["ItemIsMenu", "<false>"],
      ["Menu", "<objectpath '/MenuBar'>"],
      ["IconName", "<'kelpa'>"],
    ]) {
      assert.ok(props.includes(`'${name}': ${value}`), `${name} should be ${value} in ${props}`);
    }
    assert.match(props, /'ToolTip': <\('', @a\(iiay\) \[\], 'kelpa', ''\)>/);
    // Several sizes of the glyph, each width x height x 4 bytes.
    const pixmaps = [...props.matchAll(/\((\d+), (\d+), \[(?:byte )?([^\]]*)\]\)/g)];
    const sizes = pixmaps.map((m) => Number(m[1]));
    for (const [, width, height, bytes] of pixmaps) {
      assert.equal(width, height);
      assert.equal(bytes.split(",").length, width * height * 4, `${width}x${height}`);
    }
    assert.deepEqual(sizes, [16, 22, 24, 32, 48, 64]);
  });

  test("the XEmbed icon stays out of the tray while a host shows the D-Bus one", async () => {
    await assert.rejects(desktop.trayIcon({ ms: 1500 }), /kelpa's tray icon/);
  });

  test("Activate drops the panel by the rule for that point, and a second Activate hides it", async () => {
    const screen = { x: 0, y: 0, ...(await desktop.screenSize()) };
    for (const point of [
      { x: 1000, y: 15 },
      { x: 200, y: 785 }, // a bar at the bottom: the panel rises above
    ]) {
      await desktop.gdbus(service, ITEM_PATH, "org.kde.StatusNotifierItem.Activate", String(point.x), String(point.y));
      const panel = await desktop.waitForPanelShownAndFocused();
      const icon = { x: point.x - 12, y: point.y - 12, width: 24, height: 24 };
      assert.deepEqual({ x: panel.x, y: panel.y }, expectedPanelPosition(icon, screen, PANEL), JSON.stringify(point));
      await desktop.gdbus(service, ITEM_PATH, "org.kde.StatusNotifierItem.Activate", String(point.x), String(point.y));
      await desktop.waitForPanelHidden();
    }
  });

  test("the menu holds Show kelpa then Quit kelpa, and Show kelpa shows the panel", async () => {
    const layout = await desktop.gdbus(service, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]");
    const labels = [...layout.matchAll(/'label': <'([^']*)'>/g)].map((m) => m[1]);
    assert.deepEqual(labels, ["Show kelpa", "Quit kelpa"]);
    for (let i = 0; i < 2; i++) {
      await desktop.gdbus(service, "/MenuBar", "com.canonical.dbusmenu.Event", "1", "clicked", "<''>", "0");
      await desktop.waitForPanelShownAndFocused();
    }
  });

  test("a restarted watcher gets a new registration", async () => {
    await watcher.stop();
    watcher = await startWatcher(desktop);
    const again = await watcher.waitForEvent((e) => e.event === "registered", { what: "kelpa to register again" });
    assert.equal(again.service, service);
  });

  test("Quit kelpa in the menu ends the app with status 0", async () => {
    await desktop.gdbus(service, "/MenuBar", "com.canonical.dbusmenu.Event", "2", "clicked", "<''>", "0");
    const ended = await kelpa.exited;
    assert.deepEqual(ended, { code: 0, signal: null });
  });
});

describe("the icon follows the watcher", () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop();
  });
  after(() => desktop?.stop());

  test("no watcher: the XEmbed icon docks; a watcher with a host takes over; its end brings the XEmbed icon back", async () => {
    desktop.startKelpa();
    await desktop.trayIcon();
    const watcher = await startWatcher(desktop);
    await watcher.waitForEvent((e) => e.event === "registered", { what: "kelpa to register" });
    await waitFor(async () => (await desktop.trayIcon({ ms: 300 }).catch(() => null)) === null, {
      what: "the XEmbed icon to leave the tray",
    });
    await watcher.stop();
    await desktop.trayIcon();
  });

  test("a watcher without a host leaves the XEmbed icon in the tray", async () => {
    const watcher = await startWatcher(desktop, ["--no-host"]);
    await watcher.waitForEvent((e) => e.event === "registered", { what: "kelpa to register" });
    await new Promise((done) => setTimeout(done, 500));
    await desktop.trayIcon({ ms: 2000 });
    await watcher.stop();
  });
});
