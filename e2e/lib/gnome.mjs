// A private headless GNOME Shell for one test: gnome-shell 43 as a Wayland
// display server on a virtual monitor (software rendering), with the
// XWayland it starts itself, on a session bus and a stand-in system bus of
// its own, in a fresh home and XDG folders. kelpa runs inside it on
// XWayland, as it does on a real GNOME session.
//
// Everything is read from the compositor itself through org.gnome.Shell.Eval,
// which GNOME Shell 43 answers only in unsafe mode (the --unsafe-mode flag):
// where each window is, which has the focus, what stacks above what, whether
// the overview is up. Clicks are real ones too: a Clutter virtual pointer
// inside the shell, so its events go through the shell's own input path, as
// a mouse's would.
import { execFile } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { KELPA, sleep, waitFor } from "./desktop.mjs";
import { isAlive, signalProcess } from "./processes.mjs";
import { startProcess } from "./programs.mjs";

export const SCREEN = { width: 1280, height: 800 };
export const APPINDICATOR = "ubuntu-appindicators@ubuntu.com";

// Run inside the shell: the windows it manages, in stacking order (bottom
// first, override-redirect windows such as the shell's own left out), with
// what the user sees of each.
const WINDOWS = `() => {
  const { Meta } = imports.gi;
  const focus = global.display.focus_window;
  const switcher = global.display.get_tab_list(Meta.TabList.NORMAL_ALL, null);
  const previews = new Set();
  if (Main.overview.visible) {
    const walk = (actor) => {
      if (actor.constructor.name === 'WindowPreview' && actor.is_mapped()) previews.add(actor.metaWindow);
      for (const child of actor.get_children()) walk(child);
    };
    walk(Main.layoutManager.overviewGroup);
  }
  const actors = new Map(global.get_window_actors().map((actor) => [actor.meta_window, actor]));
  const windows = global.display.sort_windows_by_stacking([...actors.keys()]).filter((w) => !w.is_override_redirect());
  return windows.map((w) => {
    const frame = w.get_frame_rect();
    return {
      id: w.get_description(),
      instance: w.get_wm_class_instance(),
      title: w.get_title(),
      x: frame.x,
      y: frame.y,
      width: frame.width,
      height: frame.height,
      x11: w.get_client_type() === Meta.WindowClientType.X11,
      decorated: w.decorated,
      focused: w === focus,
      onScreen: actors.get(w).is_mapped() && !w.minimized,
      keepAbove: w.is_above(),
      inSwitcher: switcher.includes(w),
      inOverview: previews.has(w),
    };
  });
}`;

// Run inside the shell: the rest of what a test looks at besides windows.
const STATE = `() => {
  const keyFocus = global.stage.get_key_focus();
  const work = Main.layoutManager.getWorkAreaForMonitor(Main.layoutManager.primaryIndex);
  return {
    overview: Main.overview.visible,
    overviewMoving: Main.overview.animationInProgress,
    // A shell actor holding the keyboard (the overview's search entry, an
    // open menu) takes the keys from whichever window has the focus.
    shellHasKeys: keyFocus !== null && keyFocus !== global.stage,
    menuOpen: Boolean(Main.panel.menuManager.activeMenu),
    workArea: { x: work.x, y: work.y, width: work.width, height: work.height },
  };
}`;

// Run inside the shell: kelpa's icon in the top bar, put there by the
// AppIndicator extension once kelpa's StatusNotifierItem is ready.
const TRAY_ICON = `() => {
  for (const [key, button] of Object.entries(Main.panel.statusArea)) {
    const indicator = button._indicator;
    if (!key.startsWith('appindicator-') || !indicator) continue;
    if (!/kelpa/i.test(indicator.id ?? '') && !/kelpa/i.test(indicator.title ?? '')) continue;
    const [x, y] = button.get_transformed_position();
    const [width, height] = button.get_transformed_size();
    return { x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height),
      shown: button.is_mapped(), ready: indicator.isReady };
  }
  return null;
}`;

// Run inside the shell: the item labelled `label` of the top bar's open
// menu, where it is and how opaque it is (it fades in as it opens).
const MENU_ITEM = `(label) => {
  const menu = Main.panel.menuManager.activeMenu;
  if (!menu || !menu.isOpen) return null;
  const item = menu._getMenuItems().find((candidate) => candidate.label?.text === label);
  if (!item || !item.is_mapped()) return null;
  const [x, y] = item.get_transformed_position();
  const [width, height] = item.get_transformed_size();
  return { x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height),
    opacity: item.get_paint_opacity() };
}`;

// Run inside the shell: `count` clicks of the primary button at (x, y) from
// a virtual pointer made once per shell. The press and release times are the
// shell's own clock, so a double click is one whatever the load.
const CLICK = `(x, y, count) => {
  const { Clutter, GLib } = imports.gi;
  if (!global.__kelpaE2ePointer) {
    const seat = Clutter.get_default_backend().get_default_seat();
    global.__kelpaE2ePointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
  }
  const pointer = global.__kelpaE2ePointer;
  pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
  for (let i = 0; i < count; i++) {
    pointer.notify_button(GLib.get_monotonic_time(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
    pointer.notify_button(GLib.get_monotonic_time(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);
  }
  return Clutter.Settings.get_default().double_click_time;
}`;

// The processes of a process group that are still there, read from /proc.
function groupMembers(group) {
  const members = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(fields[2]) === group && isAlive(Number(name))) members.push(Number(name));
    } catch {
      // ended while being read
    }
  }
  return members;
}

// org.gnome.Shell.Eval answers `(true, '<JSON>')` as GVariant text. The
// value is sent URI-encoded, so the text holds no quote or escape of its own.
function parseEvalAnswer(text) {
  const answer = text.match(/^\((true|false), (['"])([\s\S]*)\2\)\s*$/);
  if (!answer) throw new Error(`Eval answered ${text}`);
  if (answer[1] !== "true") throw new Error(`the shell could not run it: ${answer[3]}`);
  return JSON.parse(decodeURIComponent(JSON.parse(answer[3])));
}

export class GnomeShell {
  constructor(dir, env) {
    this.dir = dir;
    this.env = env;
    this.processes = [];
    this.shell = null;
    // What kelpa and other X11 clients need on top of `env`, known once
    // XWayland is up.
    this.clientEnv = null;
    this.lastClickAt = 0;
    this.doubleClickTime = 400;
  }

  tool(command, args) {
    return new Promise((done, failed) => {
      execFile(command, args, { env: this.env, timeout: 15000, maxBuffer: 8 << 20 }, (error, stdout, stderr) => {
        if (error) failed(new Error(`${command}: ${stderr || error.message}`));
        else done(stdout);
      });
    });
  }

  // Calls `fn` (the source of a function) inside the shell with `args`;
  // answers what it returns, through JSON.
  async run(fn, ...args) {
    const code = `(() => {
      const value = (${fn})(...${JSON.stringify(args)});
      return encodeURIComponent(JSON.stringify(value === undefined ? null : value)).replace(/'/g, '%27');
    })()`;
    const answer = await this.tool("gdbus", [
      "call", "--session", "--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
      "--method", "org.gnome.Shell.Eval", code,
    ]);
    return parseEvalAnswer(answer);
  }

  hasBusName(name) {
    return this.tool("gdbus", [
      "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
      "--method", "org.freedesktop.DBus.NameHasOwner", name,
    ]).then((answer) => answer.includes("true"), () => false);
  }

  windows() {
    return this.run(WINDOWS);
  }

  state() {
    return this.run(STATE);
  }

  // The windows and the rest at one moment (one call into the shell), for
  // a wait, a failure message or a measurement.
  snapshot() {
    return this.run(`() => ({ ...(${STATE})(), windows: (${WINDOWS})() })`);
  }

  // kelpa's panel as the shell manages it, or null when kelpa has no panel
  // window mapped (a hidden panel is withdrawn). Its other windows are
  // smaller: the panel is 412×560.
  static panelOf(windows) {
    return windows.find((w) => w.instance === "kelpa" && w.width >= 400 && w.height >= 500) ?? null;
  }

  async panel() {
    return GnomeShell.panelOf(await this.windows());
  }

  // Waits until the panel is on screen with the keyboard: the shell's focus
  // window, and no shell actor holding the keys. Answers the panel and the
  // snapshot it was seen in.
  async waitForPanelShownAndFocused({ ms = 20000, what = "the panel on screen with the focus" } = {}) {
    return waitFor(
      async () => {
        const seen = await this.snapshot();
        const panel = GnomeShell.panelOf(seen.windows);
        return panel?.onScreen && panel.focused && !seen.shellHasKeys ? { panel, seen } : null;
      },
      { ms, interval: 100, what, state: () => this.snapshot() },
    );
  }

  async waitForPanelHidden({ ms = 20000, what = "the panel to hide" } = {}) {
    return waitFor(async () => !(await this.panel())?.onScreen, { ms, interval: 100, what, state: () => this.snapshot() });
  }

  async showOverview() {
    await this.run("() => Main.overview.show()");
    await waitFor(async () => {
      const state = await this.state();
      return state.overview && !state.overviewMoving;
    }, { ms: 15000, interval: 100, what: "the overview to show" });
  }

  async hideOverview() {
    await this.run("() => Main.overview.hide()");
    await waitFor(async () => {
      const state = await this.state();
      return !state.overview && !state.overviewMoving;
    }, { ms: 15000, interval: 100, what: "the overview to hide" });
  }

  // kelpa's icon in the top bar once it is drawn there.
  trayIcon({ ms = 30000 } = {}) {
    return waitFor(
      async () => {
        const icon = await this.run(TRAY_ICON);
        return icon?.shown && icon.ready && icon.width > 0 && icon.height > 0 ? icon : null;
      },
      {
        ms,
        interval: 200,
        what: "kelpa's icon in the top bar",
        // What the extension's watcher holds, to tell a missing registration
        // from an icon the shell has not drawn yet.
        state: () =>
          this.tool("gdbus", [
            "call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher",
            "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
          ]).catch((error) => error.message),
      },
    );
  }

  // The item labelled `label` of the open menu, once it has stopped moving
  // and fading in, so a click lands where it is drawn.
  async menuItem(label, { ms = 15000 } = {}) {
    let last = null;
    return waitFor(
      async () => {
        const item = await this.run(MENU_ITEM, label);
        const settled = item && item.opacity === 255 && JSON.stringify(item) === JSON.stringify(last);
        last = item;
        return settled ? item : null;
      },
      { ms, interval: 100, what: `the menu item "${label}"`, state: () => this.state() },
    );
  }

  // Real clicks of the shell's pointer at (x, y). Clicks that come within
  // the double-click time of the last ones would join them, so they wait
  // out that time first.
  async click(x, y, count = 1) {
    const quiet = this.lastClickAt + 2 * this.doubleClickTime - Date.now();
    if (quiet > 0) await sleep(quiet);
    this.doubleClickTime = await this.run(CLICK, x, y, count);
    this.lastClickAt = Date.now();
  }

  start(command, args, extraEnv = {}) {
    const started = startProcess(command, args, { env: { ...this.env, ...this.clientEnv, ...extraEnv } }, { group: true });
    this.processes.push(started);
    return started;
  }

  startKelpa(args = ["--background"], extraEnv = {}) {
    return this.start(KELPA, args, extraEnv);
  }

  // Runs a kelpa to its end; answers { code, signal, out, err }.
  async runKelpa(args = []) {
    const kelpa = this.startKelpa(args);
    const ended = await kelpa.exited;
    return { ...ended, ...kelpa.output };
  }

  // Another application's window on XWayland, at `at`, given the focus.
  async openOtherWindow(name, at) {
    const other = this.start("xmessage", ["-name", name, "-geometry", `+${at.x}+${at.y}`, `${name}: another application`]);
    const window = await waitFor(
      async () => (await this.windows()).find((w) => w.instance === name && w.onScreen) ?? null,
      { what: `the window of ${name} (${other.output.err.slice(-300)})` },
    );
    await this.focus(window.id);
    return window;
  }

  // Gives the focus to the window `id` as a click on it would, with the
  // shell's current time, and waits until it has it.
  async focus(id) {
    await this.run(
      `(id) => { global.display.list_all_windows().find((w) => w.get_description() === id).activate(global.get_current_time()); }`,
      id,
    );
    await waitFor(async () => (await this.windows()).find((w) => w.id === id)?.focused, { what: `the focus on ${id}` });
  }

  // The shell's output so far, for a failure message.
  log() {
    return this.shell ? this.shell.output.err.slice(-3000) : "";
  }

  // Stops everything this shell started, newest first, and the folders.
  // Each program is asked to end on its own first, so that gnome-shell
  // stops its XWayland itself and takes the display's lock file and socket
  // in /tmp with it (an XWayland killed under it makes it bail out and
  // leave them); then whatever is left of its process group (the page's
  // web processes, the services the bus started) is killed. Only the groups
  // of programs still running here are swept: the number of one that ended
  // long ago may belong to someone else's group by now.
  async stop() {
    for (const started of this.processes.reverse()) {
      const { pid } = started.child;
      if (started.child.exitCode !== null || started.child.signalCode !== null) continue;
      signalProcess(pid, "SIGTERM");
      const timer = setTimeout(() => signalProcess(pid, "SIGKILL"), 5000);
      await started.exited;
      clearTimeout(timer);
      for (const member of groupMembers(pid)) signalProcess(member, "SIGKILL");
    }
    await rm(this.dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// Starts GNOME Shell with the given extensions enabled and waits until it
// has finished starting, with the overview it opens at start closed again
// as a user would close it. Answers a GnomeShell.
export async function startGnomeShell({ extensions = [] } = {}) {
  const dir = await mkdtemp(join(tmpdir(), "kelpa-gnome-"));
  const home = join(dir, "home");
  const runtime = join(dir, "runtime");
  const config = join(home, ".config");
  for (const folder of [home, runtime, config, join(home, ".local/share"), join(home, ".cache")]) {
    await mkdir(folder, { recursive: true, mode: 0o700 });
  }
  // GSettings from a key file in the private home, so the settings (the
  // enabled extensions) need no dconf service and touch nothing outside.
  // The welcome dialog counts as seen: where GNOME's tour is installed it
  // would open over the desktop at start and hold the focus.
  await mkdir(join(config, "glib-2.0/settings"), { recursive: true });
  const extensionList = `[${extensions.map((uuid) => `'${uuid}'`).join(", ")}]`;
  await writeFile(
    join(config, "glib-2.0/settings/keyfile"),
    `[org/gnome/shell]\nenabled-extensions=${extensionList}\ndisable-user-extensions=false\nwelcome-dialog-last-shown-version='999'\n`,
  );
  const env = {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    HOME: home,
    XDG_CONFIG_HOME: config,
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_RUNTIME_DIR: runtime,
    XDG_SESSION_TYPE: "wayland",
    XDG_CURRENT_DESKTOP: "GNOME",
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(runtime, "bus")}`,
    // The shell asks logind over the system bus at start and gives up on the
    // whole session when there is no system bus to ask; a private one
    // with nobody on it lets it carry on without logind.
    DBUS_SYSTEM_BUS_ADDRESS: `unix:path=${join(runtime, "system_bus")}`,
    GSETTINGS_BACKEND: "keyfile",
    NO_AT_BRIDGE: "1",
    GTK_A11Y: "none",
  };
  const gnome = new GnomeShell(dir, env);
  try {
    for (const address of [env.DBUS_SESSION_BUS_ADDRESS, env.DBUS_SYSTEM_BUS_ADDRESS]) {
      gnome.start("dbus-daemon", ["--session", "--nofork", `--address=${address}`, "--nopidfile"]);
    }
    await waitFor(() => gnome.hasBusName("org.freedesktop.DBus"), { what: "the session bus" });
    gnome.shell = gnome.start("gnome-shell", [
      "--headless", "--wayland", "--virtual-monitor", `${SCREEN.width}x${SCREEN.height}`, "--unsafe-mode",
    ]);
    // Up once Eval answers and the shell has finished its start-up (the
    // overview it opens at start included).
    await waitFor(
      () => gnome.run("() => !Main.layoutManager._startingUp && !Main.overview.animationInProgress").catch(() => false),
      { ms: 45000, interval: 200, what: "GNOME Shell to start", state: () => gnome.log() },
    );
    const display = await gnome.run(
      "() => ({ DISPLAY: imports.gi.GLib.getenv('DISPLAY'), XAUTHORITY: imports.gi.GLib.getenv('XAUTHORITY'), WAYLAND_DISPLAY: imports.gi.GLib.getenv('WAYLAND_DISPLAY') })",
    );
    if (!display.DISPLAY || !display.WAYLAND_DISPLAY) throw new Error(`GNOME Shell has no XWayland: ${JSON.stringify(display)}`);
    gnome.clientEnv = Object.fromEntries(Object.entries(display).filter(([, value]) => value));
    for (const uuid of extensions) {
      // 1: ExtensionState.ENABLED.
      await waitFor(() => gnome.run("(uuid) => Main.extensionManager.lookup(uuid)?.state === 1", uuid), {
        ms: 20000,
        interval: 200,
        what: `the extension ${uuid}`,
        state: () => gnome.log(),
      });
    }
    await gnome.hideOverview();
  } catch (error) {
    error.message += `\ngnome-shell said: ${gnome.log()}`;
    await gnome.stop();
    throw error;
  }
  return gnome;
}
