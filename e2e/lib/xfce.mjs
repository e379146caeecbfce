// The XFCE panel (xfce4-panel 4.18) on a private headless desktop: the
// desktop of desktop.mjs without tint2, its own xfconfd, and one panel along
// the top of the screen holding the status tray plugin, configured by an
// xfconf channel file in the test's own XDG_CONFIG_HOME so that nothing comes
// from the machine's or the user's settings.
//
// The 4.18 status tray is a StatusNotifierItem watcher and host and an
// XEmbed tray at once. It draws D-Bus items as buttons inside its own
// window, with no X window of their own, so an item's icon is found in the
// bar's pixels: what changed on the bar since it was drawn empty.
import { execFile } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";

import { DRIVER } from "./webdriver.mjs";
import { startDesktop, waitFor } from "./desktop.mjs";
import { startProcess } from "./programs.mjs";
import { changedRect } from "./sway.mjs";
import { missingCommands } from "./installed.mjs";

// The panel's size setting. The bar on screen is a pixel taller with its
// border, so its real height is read from the work area it leaves.
export const BAR_SIZE = 30;
// The tray's icon size: kelpa's item is drawn as a square this size.
export const TRAY_ICON_SIZE = 24;

const WATCHER = "org.kde.StatusNotifierWatcher";

// xfconfd lives under the architecture's library folder.
export function xfconfdPath() {
  for (const folder of readdirSync("/usr/lib")) {
    const path = join("/usr/lib", folder, "xfce4/xfconf/xfconfd");
    if (existsSync(path)) return path;
  }
  return null;
}

// What this desktop needs that the machine lacks, by name.
export function missingPrograms() {
  const missing = missingCommands(["xfce4-panel", "xfconf-query", "openbox", "Xvfb", "xdotool", "xprop", "import", "gdbus"]);
  if (!xfconfdPath()) missing.push("xfconfd");
  if (!existsSync(DRIVER)) missing.push("WebKitWebDriver");
  return missing;
}

// The bar holds the status tray (plugin 1) between two invisible separators
// (2 before it, 3 after it); whichever of them expands pushes the tray along
// the bar. The separators follow their xfconf properties at once, so the
// tray moves while everything runs.
const EXPANDING = { left: [3], center: [2, 3], right: [2] };

function panelChannel(trayAt) {
  const separator = (id) => `    <property name="plugin-${id}" type="string" value="separator">
      <property name="expand" type="bool" value="${EXPANDING[trayAt].includes(id)}"/>
      <property name="style" type="uint" value="0"/>
    </property>`;
  return `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="${BAR_SIZE}"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="2"/>
        <value type="int" value="1"/>
        <value type="int" value="3"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="icon-size" type="int" value="${TRAY_ICON_SIZE}"/>
      <property name="square-icons" type="bool" value="false"/>
      <property name="single-row" type="bool" value="true"/>
    </property>
${separator(2)}
${separator(3)}
  </property>
</channel>
`;
}

export function hasBusName(desktop, name) {
  return desktop
    .gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", name)
    .then((answer) => answer.includes("true"), () => false);
}

// The work area the window manager leaves beside the bar (_NET_WORKAREA).
export async function workArea(desktop) {
  const text = await desktop.x("xprop", "-root", "_NET_WORKAREA");
  const numbers = text.match(/=\s*(\d+), (\d+), (\d+), (\d+)/);
  if (!numbers) throw new Error(`no work area: ${text}`);
  const [x, y, width, height] = numbers.slice(1).map(Number);
  return { x, y, width, height };
}

// Starts the desktop with the XFCE panel, the tray at the "left", "center"
// or "right" of the bar; answers the desktop of desktop.mjs, which stops the
// panel and xfconfd with everything else, with `width`, the work area
// `screen` and the pointer's resting place `rest` added.
export async function startXfce({ width = 1280, height = 800, trayAt = "right" } = {}) {
  const desktop = await startDesktop({ width, height, tray: "none" });
  desktop.width = width;
  // Where the pointer rests between clicks, away from the bar and the
  // panel, so that no hovered button or tooltip changes the bar's pixels.
  desktop.rest = { x: 4, y: height - 20 };
  // What an XFCE session on X11 says about itself.
  Object.assign(desktop.env, { XDG_CURRENT_DESKTOP: "XFCE", XDG_SESSION_DESKTOP: "xfce", XDG_SESSION_TYPE: "x11" });
  try {
    const channels = join(desktop.env.XDG_CONFIG_HOME, "xfce4/xfconf/xfce-perchannel-xml");
    await mkdir(channels, { recursive: true });
    await writeFile(join(channels, "xfce4-panel.xml"), panelChannel(trayAt));
    // Defaults shipped in the machine's XDG_CONFIG_DIRS stay out too.
    const systemConfig = join(desktop.dir, "xdg");
    await mkdir(systemConfig);
    // Started here rather than by the bus on demand, so that it is stopped
    // with the desktop.
    const xfconfd = startProcess(xfconfdPath(), [], { env: { ...desktop.env, XDG_CONFIG_DIRS: systemConfig } });
    desktop.processes.push(xfconfd);
    await waitFor(() => hasBusName(desktop, "org.xfce.Xfconf"), { what: `xfconfd (${xfconfd.output.err})` });
    // A group: the panel runs the tray plugin in a wrapper process of its own.
    const panel = startProcess("xfce4-panel", ["--sm-client-disable"], { env: desktop.env }, { group: true });
    desktop.processes.push(panel);
    await waitFor(() => hasBusName(desktop, WATCHER), { ms: 20000, what: `the panel's status tray (${panel.output.err})` });
    desktop.screen = await waitFor(
      async () => {
        const area = await workArea(desktop).catch(() => null);
        return area && area.y > 0 ? area : null;
      },
      { what: "the bar to take its place at the top" },
    );
    await restPointer(desktop);
  } catch (error) {
    await desktop.stop();
    throw error;
  }
  return desktop;
}

// Moves the status tray to the "left", "center" or "right" of the bar.
export async function moveTray(desktop, trayAt) {
  for (const id of [2, 3]) {
    const expand = String(EXPANDING[trayAt].includes(id));
    await desktop.x("xfconf-query", "-c", "xfce4-panel", "-p", `/plugins/plugin-${id}/expand`, "-s", expand);
  }
}

// The bar (the screen above the work area) as { width, height, pixels }
// (RGB), for changedRect().
export function barPixels(desktop) {
  const height = desktop.screen.y;
  return new Promise((done, failed) => {
    execFile(
      "import",
      ["-window", "root", "-crop", `${desktop.width}x${height}+0+0`, "+repage", "-depth", "8", "rgb:-"],
      { env: desktop.env, encoding: "buffer", maxBuffer: 16 << 20, timeout: 10000 },
      (error, stdout, stderr) => {
        if (error) failed(new Error(`import: ${stderr || error.message}`));
        else done({ width: desktop.width, height, pixels: stdout });
      },
    );
  });
}

// The bar once drawn: no longer the black of the bare screen, and two looks
// in a row agree.
export async function settledBar(desktop) {
  let last = null;
  return waitFor(
    async () => {
      const now = await barPixels(desktop);
      const drawn = now.pixels.some((byte) => byte !== 0);
      const settled = drawn && last !== null && now.pixels.equals(last.pixels);
      last = now;
      return settled ? now : null;
    },
    { interval: 200, what: "the bar to be drawn" },
  );
}

// The rectangle of what an icon drew on the bar since `bare`, once it holds
// still with its middle inside `within` (shares of the bar's width).
// The pointer goes to rest first, so that no hovered button or tooltip
// changes the bar.
export async function glyphOnBar(desktop, bare, { within = [0, 1], what = "the icon on the bar" } = {}) {
  await restPointer(desktop);
  let last = null;
  return waitFor(
    async () => {
      const now = changedRect(bare, await barPixels(desktop));
      const settled = now !== null && JSON.stringify(now) === JSON.stringify(last);
      last = now;
      const middle = now ? (now.x + now.width / 2) / bare.width : -1;
      return settled && middle >= within[0] && middle <= within[1] ? now : null;
    },
    { ms: 20000, interval: 100, what, state: () => last },
  );
}

// The icon as the tray lays it out: a square of the tray's icon size around
// the glyph (kelpa's pixmaps leave a transparent edge round the glyph, so the
// changed pixels are the square's middle).
export function iconAround(glyph) {
  return {
    x: glyph.x + Math.floor((glyph.width - TRAY_ICON_SIZE) / 2),
    y: glyph.y + Math.floor((glyph.height - TRAY_ICON_SIZE) / 2),
    width: TRAY_ICON_SIZE,
    height: TRAY_ICON_SIZE,
  };
}

// A real left click in the middle of `rect`. The pointer stays there, as a
// person's does: kelpa may look where it is when the tray reports the click.
export async function clickMiddle(desktop, rect) {
  const x = rect.x + Math.floor(rect.width / 2);
  const y = rect.y + Math.floor(rect.height / 2);
  await desktop.x("xdotool", "mousemove", String(x), String(y), "click", "1");
}

// Moves the pointer to its resting place, off the bar and the panel.
export async function restPointer(desktop) {
  await desktop.x("xdotool", "mousemove", String(desktop.rest.x), String(desktop.rest.y));
}

// The window manager's active window (_NET_ACTIVE_WINDOW) as a decimal id,
// as xdotool prints ids.
export async function activeWindow(desktop) {
  const text = await desktop.x("xprop", "-root", "_NET_ACTIVE_WINDOW");
  const id = text.match(/window id # (0x[0-9a-f]+)/i);
  return id ? String(Number(id[1])) : null;
}

// Waits until kelpa's panel is on screen with the keyboard focus and is the
// window manager's active window; answers its outer rectangle.
export async function waitForPanelActive(desktop, what = "the panel to show, active") {
  return waitFor(
    async () => {
      const panel = await desktop.shownPanel();
      if (!panel || (await desktop.focusedWindow()) !== panel.window) return null;
      return (await activeWindow(desktop)) === panel.window ? panel : null;
    },
    { ms: 15000, what },
  );
}

// The StatusNotifierItems the panel's tray holds, as "service/path".
export async function itemsInTray(desktop) {
  const text = await desktop.gdbus(
    WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get", WATCHER, "RegisteredStatusNotifierItems",
  );
  return [...text.matchAll(/'([^']+)'/g)].map((m) => m[1]);
}
