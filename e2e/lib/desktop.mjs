// A private headless desktop for one test: Xvfb on a display it picks itself
// (-displayfd, so parallel runs never collide), a session bus, openbox, and a
// tint2 panel with a system tray at the top of the screen. kelpa starts with
// a fresh home and XDG folders; the tray and the panel are found and clicked
// with xdotool and measured with xwininfo/xprop.
import { execFile, spawn } from "node:child_process";
import { mkdtemp, mkdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const KELPA = process.env.KELPA_BINARY ?? join(ROOT, "build/bin/kelpa");
// The system's Python, which has the GObject bindings the stand-in desktop
// services use (python3-gi), whatever other Python comes first on PATH.
export const SYSTEM_PYTHON = "/usr/bin/python3";

import { sleep, waitFor } from "./wait.mjs";
import { startProcess, stopProcess, track } from "./programs.mjs";
import { NO_KEY_REPEAT } from "./xvfb.mjs";

export { sleep, waitFor };

// Where the tray sits on the panel bar: "left", "center" or "right".
function tint2rc(trayAt) {
  const bar = {
    left: "panel_size = 100% 30\npanel_position = top left horizontal",
    center: "panel_size = 40 30\npanel_position = top center horizontal",
    right: "panel_size = 40 30\npanel_position = top right horizontal",
    bottom: "panel_size = 40 30\npanel_position = bottom center horizontal",
  }[trayAt];
  return `${bar}
panel_items = S
panel_margin = 0 0
panel_padding = 4 0 4
panel_layer = top
panel_monitor = all
panel_dock = 0
wm_menu = 0
strut_policy = follow_size
autohide = 0
systray_padding = 0 3 4
systray_sort = ascending
systray_icon_size = 24
systray_monitor = 1
`;
}

async function startXvfb(width, height) {
  const server = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp", "-noreset", ...NO_KEY_REPEAT],
    { stdio: ["ignore", "ignore", "pipe", "pipe"] },
  );
  const exited = track(server);
  const display = await new Promise((found, failed) => {
    let text = "";
    let errors = "";
    server.stderr.on("data", (chunk) => (errors += chunk));
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) found(`:${text.trim()}`);
    });
    server.once("exit", (code) => failed(new Error(`Xvfb ended (${code}): ${errors}`)));
    setTimeout(() => failed(new Error("Xvfb did not start")), 60000).unref();
  });
  return { display, process: { child: server, output: {}, exited } };
}

// Everything a desktop started, so that a script ending on an uncaught error
// leaves no X server or tray behind.
export class Desktop {
  constructor(dir, display, env) {
    this.dir = dir;
    this.display = display;
    this.env = env;
    this.processes = [];
    this.kelpas = [];
  }

  // Runs an X tool and answers its standard output. The time limit only
  // catches a tool that hangs: on a loaded machine one may take seconds.
  x(command, ...args) {
    return new Promise((done, failed) => {
      execFile(command, args, { env: this.env, timeout: 60000, maxBuffer: 8 << 20 }, (error, stdout, stderr) => {
        if (error) failed(new Error(`${command} ${args.join(" ")}: ${stderr || error.message}`));
        else done(stdout);
      });
    });
  }

  // Starts kelpa, hidden as at login unless other options are given;
  // answers { child, output, exited }.
  startKelpa(args = ["--background"], extraEnv = {}) {
    const kelpa = startProcess(KELPA, args, { env: { ...this.env, ...extraEnv } });
    this.kelpas.push(kelpa);
    return kelpa;
  }

  // Runs a second kelpa to its end; answers { code, signal, output }.
  async runKelpa(args = []) {
    const kelpa = this.startKelpa(args);
    const ended = await kelpa.exited;
    return { ...ended, output: kelpa.output };
  }

  async screenSize() {
    const [width, height] = (await this.x("xdotool", "getdisplaygeometry")).trim().split(/\s+/).map(Number);
    return { width, height };
  }

  async geometry(window) {
    const info = await this.x("xwininfo", "-id", window);
    const field = (name) => Number(info.match(new RegExp(`${name}:\\s+(-?\\d+)`))[1]);
    return {
      window,
      x: field("Absolute upper-left X"),
      y: field("Absolute upper-left Y"),
      width: field("Width"),
      height: field("Height"),
      mapped: /Map State:\s+IsViewable/.test(info),
    };
  }

  async search(...args) {
    try {
      return (await this.x("xdotool", "search", ...args)).split("\n").filter(Boolean);
    } catch {
      return []; // xdotool exits 1 when nothing matches
    }
  }

  // The tray icon once the tray has taken it in.
  async trayIcon({ ms = 30000 } = {}) {
    return waitFor(
      async () => {
        for (const window of await this.search("--onlyvisible", "--classname", "^kelpa$")) {
          const geometry = await this.geometry(window);
          // The icon is a small window inside the tray; the panel and the
          // icon's menu are larger.
          const small = geometry.width <= 64 && geometry.height <= 64;
          if (!geometry.mapped || !small || geometry.width <= 1 || geometry.height <= 1) continue;
          // The icon's tooltip is small too, while the pointer rests on it.
          const type = await this.x("xprop", "-id", window, "_NET_WM_WINDOW_TYPE").catch(() => "");
          if (!/TOOLTIP/.test(type)) return geometry;
        }
        return null;
      },
      { ms, what: "kelpa's tray icon" },
    );
  }

  async clickTray(button = 1) {
    const icon = await this.trayIcon();
    const x = icon.x + Math.floor(icon.width / 2);
    const y = icon.y + Math.floor(icon.height / 2);
    await this.x("xdotool", "mousemove", String(x), String(y), "click", String(button));
    return icon;
  }

  // The panel window (mapped or not), or null before kelpa has made it.
  // `xdotool search` walks every window on the display and finds nothing at
  // all when one of them goes away meanwhile (a tooltip, a menu), so the
  // panel found last is asked first (kelpa keeps one panel window for its
  // life), and an empty search is tried again.
  async panelWindow() {
    const isPanel = (geometry) => geometry && geometry.width >= 400 && geometry.height >= 500;
    if (this.panelId) {
      const known = await this.geometry(this.panelId).catch(() => null);
      const stillKelpa = known && /"kelpa"/.test(await this.x("xprop", "-id", this.panelId, "WM_CLASS").catch(() => ""));
      if (isPanel(known) && stillKelpa) return known;
      this.panelId = null;
    }
    for (let attempt = 0; attempt < 3; attempt++) {
      for (const window of await this.search("--classname", "^kelpa$")) {
        const geometry = await this.geometry(window).catch(() => null);
        if (isPanel(geometry)) {
          this.panelId = window;
          return geometry;
        }
      }
    }
    return null;
  }

  // The panel once it is mapped, for a click into it.
  async mappedPanel() {
    return waitFor(
      async () => {
        const panel = await this.panelWindow();
        return panel?.mapped ? panel : null;
      },
      { what: "the panel on screen" },
    );
  }

  async frameExtents(window) {
    const text = await this.x("xprop", "-id", window, "_NET_FRAME_EXTENTS");
    const numbers = text.match(/=\s*(.*)$/m);
    if (!numbers) return { left: 0, right: 0, top: 0, bottom: 0 };
    const [left, right, top, bottom] = numbers[1].split(",").map((n) => Number(n.trim()));
    return { left, right, top, bottom };
  }

  // The panel's outer rectangle (frame included) when it is on screen.
  async shownPanel() {
    const panel = await this.panelWindow();
    if (!panel || !panel.mapped) return null;
    const frame = await this.frameExtents(panel.window);
    return {
      window: panel.window,
      x: panel.x - frame.left,
      y: panel.y - frame.top,
      width: panel.width + frame.left + frame.right,
      height: panel.height + frame.top + frame.bottom,
    };
  }

  async isPanelShown() {
    const panel = await this.panelWindow();
    return Boolean(panel?.mapped);
  }

  async focusedWindow() {
    return (await this.x("xdotool", "getwindowfocus")).trim();
  }

  async waitForPanelShownAndFocused(ms = 30000) {
    return waitFor(
      async () => {
        const panel = await this.shownPanel();
        return panel && (await this.focusedWindow()) === panel.window ? panel : null;
      },
      { ms, what: "the panel to show with the focus" },
    );
  }

  async waitForPanelHidden(ms = 30000) {
    return waitFor(async () => !(await this.isPanelShown()), { ms, what: "the panel to hide" });
  }

  // Another application's window, given the focus.
  async openOtherWindow(title = "other-app") {
    const other = startProcess("xmessage", ["-name", title, "-geometry", "+700+400", title], { env: this.env });
    this.processes.push(other);
    const [window] = await waitFor(async () => {
      const found = await this.search("--onlyvisible", "--classname", `^${title}$`);
      return found.length ? found : null;
    }, {
      what: "the other window",
    });
    await this.x("xdotool", "windowactivate", "--sync", window);
    return { window, process: other };
  }

  // A helper program on this desktop's bus that reports events as JSON lines
  // (see e2e/lib/fake_*.py); answers { child, events, waitForEvent, send,
  // stop }.
  startService(command, args = [], extraEnv = {}) {
    const service = startProcess(command, args, {
      env: { ...this.env, ...extraEnv },
      stdio: ["pipe", "pipe", "pipe"],
    });
    this.processes.push(service);
    const events = [];
    let buffer = "";
    service.child.stdout.on("data", (chunk) => {
      buffer += chunk;
      let newline;
      while ((newline = buffer.indexOf("\n")) >= 0) {
        const line = buffer.slice(0, newline);
        buffer = buffer.slice(newline + 1);
        try {
          events.push(JSON.parse(line));
        } catch {
          // not an event line
        }
      }
    });
    return {
      ...service,
      events,
      // The first event (from index `from` on) that `match` accepts.
      waitForEvent: async (match, { from = 0, ms = 30000, what = "an event" } = {}) => {
        try {
          return await waitFor(async () => events.slice(from).find(match) ?? null, { ms, what });
        } catch (error) {
          error.message += `; ${command} said: ${service.output.err.trim() || "nothing"}`;
          throw error;
        }
      },
      send: (line) => service.child.stdin.write(`${line}\n`),
      stop: () => stopProcess(service),
    };
  }

  // `gdbus call` on this desktop's session bus; answers its output.
  gdbus(destination, path, method, ...args) {
    return this.x("gdbus", "call", "--session", "--dest", destination, "--object-path", path, "--method", method, ...args);
  }

  async stop() {
    for (const kelpa of this.kelpas) await stopProcess(kelpa);
    for (const process of this.processes.reverse()) await stopProcess(process);
    // A program that has just ended may still be writing its caches.
    await rm(this.dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// Starts the desktop and waits until the window manager and the tray are up.
// `tray`: "tint2" (an XEmbed system tray) or "none".
export async function startDesktop({ width = 1280, height = 800, trayAt = "left", tray = "tint2" } = {}) {
  const dir = await mkdtemp(join(tmpdir(), "kelpa-e2e-"));
  const home = join(dir, "home");
  const runtime = join(dir, "runtime");
  for (const folder of [home, runtime, join(home, ".config"), join(home, ".local/share"), join(home, ".cache")]) {
    await mkdir(folder, { recursive: true, mode: 0o700 });
  }
  await writeFile(join(dir, "tint2rc"), tint2rc(trayAt));

  const xvfb = await startXvfb(width, height);
  const bus = `unix:path=${join(dir, "bus")}`;
  const env = {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    DISPLAY: xvfb.display,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_RUNTIME_DIR: runtime,
    DBUS_SESSION_BUS_ADDRESS: bus,
    NO_AT_BRIDGE: "1",
    GTK_A11Y: "none",
  };
  const desktop = new Desktop(dir, xvfb.display, env);
  desktop.processes.push(xvfb.process);
  try {
    const dbus = startProcess("dbus-daemon", ["--session", "--nofork", `--address=${bus}`, "--nopidfile"], { env });
    desktop.processes.push(dbus);
    desktop.processes.push(startProcess("openbox", ["--sm-disable"], { env }));
    await waitFor(
      async () => /window id/.test(await desktop.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").catch(() => "")),
      { what: "openbox" },
    );
    if (tray === "tint2") {
      desktop.processes.push(startProcess("tint2", ["-c", join(dir, "tint2rc")], { env }));
      await waitFor(async () => (await desktop.search("--classname", "^tint2$")).length > 0, { what: "tint2" });
    }
  } catch (error) {
    await desktop.stop();
    throw error;
  }
  return desktop;
}

// The panel's top-left corner by the placement rule, in pixels (scale 1).
export function expectedPanelPosition(icon, screen, panel) {
  const roundHalfAway = (value) => Math.sign(value) * Math.round(Math.abs(value));
  const desiredLeft = icon.x + roundHalfAway((icon.width - panel.width) / 2);
  const lowestLeft = screen.x + 12;
  const highestLeft = Math.max(lowestLeft, screen.x + screen.width - 12 - panel.width);
  const left = desiredLeft < lowestLeft ? lowestLeft : Math.min(desiredLeft, highestLeft);
  // An icon in a bottom bar: the panel rises above it.
  if (2 * icon.y + icon.height > 2 * screen.y + screen.height) {
    return { x: left, y: Math.max(icon.y - 10 - panel.height, screen.y + 12) };
  }
  const desiredTop = icon.y + icon.height + 10;
  const highestTop = Math.max(screen.y + 12, screen.y + screen.height - 12 - panel.height);
  return { x: left, y: Math.min(desiredTop, highestTop) };
}
