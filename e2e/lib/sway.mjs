// A private headless sway for one test: sway (WLR_BACKENDS=headless, the
// pixman renderer), its own session bus, waybar with a tray at the top right,
// and kelpa, all as an ordinary user (sway refuses to run as root). The
// pointer is sway's own (swaymsg seat cursor); layer surfaces are not in
// sway's tree, so what is on screen is read from grim's screenshots. The
// seat gets its pointer from virtual_pointer.py and its keyboard from wtype.
import { execFile } from "node:child_process";
import { chmodSync, chownSync } from "node:fs";
import { mkdir, mkdtemp, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { KELPA, ROOT, SYSTEM_PYTHON, sleep, waitFor } from "./desktop.mjs";
import { stopProcess } from "./programs.mjs";
import { UserSession } from "./user_session.mjs";
import { appUser, asUser } from "./journey.mjs";
import { childrenOf, commandOf, descendantsOf, isAlive, signalProcess } from "./processes.mjs";
import { Session, startDriver } from "./webdriver.mjs";

export const SCREEN = { width: 1280, height: 800 };
export const BAR_HEIGHT = 30;
// Where the pointer rests between clicks (sway draws it into screenshots):
// the empty left end of the bar.
export const REST = { x: 2, y: 2 };

// Linux's key codes (input-event-codes.h) of the keys the tests type.
const KEY_CODES = { Escape: 1, Return: 28, ctrl: 29, a: 30, shift: 42, v: 47, alt: 56, End: 107 };

// Started as process-group leaders: dbus-run-session and sway start
// children of their own, stopped with them.

// A PPM (P6) image from grim: width, height and the RGB bytes.
function parsePpm(buffer) {
  let offset = 0;
  const fields = [];
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(buffer[offset]))) offset++;
    let start = offset;
    while (!/\s/.test(String.fromCharCode(buffer[offset]))) offset++;
    fields.push(buffer.toString("latin1", start, offset));
  }
  offset++;
  if (fields[0] !== "P6") throw new Error(`grim gave ${fields[0]}, not a P6 image`);
  return { width: Number(fields[1]), height: Number(fields[2]), pixels: buffer.subarray(offset) };
}

// The smallest rectangle holding every pixel that differs between two
// screenshots inside `area`, or null when none does.
export function changedRect(before, after, area = { x: 0, y: 0, width: before.width, height: before.height }) {
  let left = Infinity;
  let top = Infinity;
  let right = -1;
  let bottom = -1;
  for (let y = area.y; y < area.y + area.height; y++) {
    for (let x = area.x; x < area.x + area.width; x++) {
      const i = (y * before.width + x) * 3;
      if (
        before.pixels[i] !== after.pixels[i] ||
        before.pixels[i + 1] !== after.pixels[i + 1] ||
        before.pixels[i + 2] !== after.pixels[i + 2]
      ) {
        left = Math.min(left, x);
        top = Math.min(top, y);
        right = Math.max(right, x);
        bottom = Math.max(bottom, y);
      }
    }
  }
  return right < 0 ? null : { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
}

export class Sway extends UserSession {
  constructor(dir, user, env) {
    super(dir, user, env);
    this.keyboard = null;
    this.drivers = [];
    this.waybar = null;
  }

  swaymsg(...args) {
    return this.tool("swaymsg", args);
  }

  async screenshot() {
    return parsePpm(await this.tool("grim", ["-t", "ppm", "-"], { encoding: "buffer" }));
  }

  // Where waybar drew kelpa's icon: what changed at the right of the bar
  // against `bare` (the desktop before kelpa came), once two screenshots in a
  // row agree, so a tray still laying itself out is not taken for it.
  async trayIcon(bare, what = "kelpa's icon in waybar") {
    const right = { x: SCREEN.width / 2, y: 0, width: SCREEN.width / 2, height: BAR_HEIGHT };
    let last = null;
    return waitFor(
      async () => {
        const rect = changedRect(bare, await this.screenshot(), right);
        const settled = rect && last && JSON.stringify(rect) === JSON.stringify(last);
        last = rect;
        return settled ? rect : null;
      },
      { ms: 30000, interval: 200, what },
    );
  }

  // A real click of sway's own pointer at (x, y) in layout coordinates, with
  // `button` (button1 the left, button3 the right). The pointer then goes
  // back to rest, so no tooltip of what it clicked spoils the next
  // screenshot.
  async click(x, y, button = "button1") {
    await this.swaymsg("seat", "-", "cursor", "set", String(x), String(y));
    // Press and release in one message, so they come as close together as a
    // person's click even when the machine is slow: a menu that a press
    // opens closes again on a release that comes late.
    await this.swaymsg("seat", "-", "cursor", "press", button, ";", "seat", "-", "cursor", "release", button);
    await this.swaymsg("seat", "-", "cursor", "set", String(REST.x), String(REST.y));
  }

  // Types a chord on the seat's own keyboard (startSway({ keyboard: true })),
  // named as "ctrl+v", and waits until sway has taken it. Its keymap is the
  // one the focused program already knows, unlike wtype's.
  async press(chord) {
    if (!this.keyboard) throw new Error("this sway was started without a keyboard");
    const codes = chord.split("+").map((name) => {
      if (!(name in KEY_CODES)) throw new Error(`no key code for ${name} (add it to KEY_CODES)`);
      return KEY_CODES[name];
    });
    const typed = () => this.keyboard.output.out.split("\n").filter((line) => line === "typed").length;
    const before = typed();
    this.keyboard.child.stdin.write(`${codes.join(" ")}\n`);
    await waitFor(() => typed() > before, { what: `sway to take ${chord} (${this.keyboard.output.err})` });
  }

  // kelpa launched by WebKitWebDriver, as this sway's user and with its
  // environment, so on GDK's Wayland backend like startKelpa's, for a test
  // that reaches into the page: the settings, the notebook among them, live
  // in the page's local storage. Answers the driver's session.
  async startKelpaWithDriver() {
    const driver = await startDriver(this.env, { prefix: asUser(this.user) });
    this.drivers.push(driver);
    let session;
    try {
      session = await Session.create(driver, KELPA, ["--automation", "--background"]);
    } catch (failure) {
      throw new Error(`${failure.message}\n${driver.log()}`);
    }
    driver.session = session;
    await session.setTimeouts({ script: 30000 });
    return session;
  }

  // Ends a kelpa that a driver launched as the desktop would at log-out
  // (SIGTERM), waits for its web processes, then ends the driver.
  async stopDriver(driver) {
    const pid = childrenOf(driver.pid).find((candidate) => commandOf(candidate)[0] === KELPA);
    const tree = pid ? [pid, ...descendantsOf(pid)] : [];
    if (pid) signalProcess(pid, "SIGTERM");
    const deadline = Date.now() + 10000;
    while (tree.some(isAlive) && Date.now() < deadline) await sleep(50);
    for (const id of tree.filter(isAlive)) signalProcess(id, "SIGKILL");
    await driver.session?.delete();
    await driver.stop();
  }

  hasBusName(name) {
    return this.tool("gdbus", [
      "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
      "--method", "org.freedesktop.DBus.NameHasOwner", name,
    ]).then((answer) => answer.includes("true"), () => false);
  }

  async stop() {
    for (const driver of this.drivers) await this.stopDriver(driver);
    for (const process of this.processes.reverse()) await stopProcess(process);
    // A document portal a program woke through the bus leaves its FUSE
    // mount in the runtime folder, which cannot be removed while mounted.
    await new Promise((done) => execFile("fusermount", ["-u", "-z", join(this.dir, "runtime/doc")], () => done()));
    await rm(this.dir, { recursive: true, force: true });
  }
}

function waybarConfig() {
  return JSON.stringify({
    position: "top",
    height: BAR_HEIGHT,
    "modules-right": ["tray"],
    tray: { "icon-size": 18, spacing: 8 },
  });
}

// Starts sway, its session bus and waybar; answers a Sway. The tray's
// watcher is waybar itself. `keyboard`: a keyboard on the seat for the whole
// run, so the surface with the focus is told it has the keyboard.
export async function startSway({ keyboard = false } = {}) {
  const user = appUser();
  const dir = await mkdtemp(join(tmpdir(), "kelpa-sway-"));
  chmodSync(dir, 0o755);
  const home = join(dir, "home");
  const runtime = join(dir, "runtime");
  const folders = [home, runtime, join(home, ".config"), join(home, ".local"), join(home, ".local/share"), join(home, ".cache")];
  for (const folder of folders) {
    await mkdir(folder, { recursive: true, mode: 0o700 });
    if (user) chownSync(folder, user.uid, user.gid);
  }
  await writeFile(join(dir, "config"), `output HEADLESS-1 resolution ${SCREEN.width}x${SCREEN.height}\n`, { mode: 0o644 });
  await writeFile(join(dir, "waybar.json"), waybarConfig(), { mode: 0o644 });
  const bus = `unix:path=${join(runtime, "bus")}`;
  const env = {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_RUNTIME_DIR: runtime,
    DBUS_SESSION_BUS_ADDRESS: bus,
    NO_AT_BRIDGE: "1",
    GTK_A11Y: "none",
  };
  const sway = new Sway(dir, user, env);
  try {
    sway.start("dbus-daemon", ["--session", "--nofork", `--address=${bus}`, "--nopidfile"]);
    await waitFor(() => sway.hasBusName("org.freedesktop.DBus"), { what: "the session bus" });
    const compositor = sway.start("sway", ["-c", join(dir, "config")], {
      WLR_BACKENDS: "headless",
      WLR_LIBINPUT_NO_DEVICES: "1",
      WLR_RENDERER: "pixman",
    });
    const sockets = await waitFor(
      async () => {
        const names = await readdir(runtime);
        const wayland = names.find((name) => /^wayland-\d+$/.test(name));
        const ipc = names.find((name) => /^sway-ipc\..*\.sock$/.test(name));
        return wayland && ipc ? { wayland, ipc } : null;
      },
      { ms: 20000, what: `sway's sockets (${compositor.output.err.slice(-500)})` },
    );
    Object.assign(env, {
      WAYLAND_DISPLAY: sockets.wayland,
      SWAYSOCK: join(runtime, sockets.ipc),
      XDG_SESSION_TYPE: "wayland",
      XDG_CURRENT_DESKTOP: "sway",
    });
    await waitFor(() => sway.swaymsg("-t", "get_outputs").then(() => true, () => false), { what: "sway's IPC" });
    // Before the bar, so it finds a pointer on the seat from its start.
    const pointer = sway.start(SYSTEM_PYTHON, [join(ROOT, "e2e/lib/virtual_pointer.py")]);
    await waitFor(() => pointer.output.out.includes("ready"), { what: `a pointer (${pointer.output.err})` });
    await sway.swaymsg("seat", "-", "cursor", "set", String(REST.x), String(REST.y));
    if (keyboard) {
      const keys = sway.start(SYSTEM_PYTHON, [join(ROOT, "e2e/lib/virtual_keyboard.py")], {}, { input: true });
      await waitFor(() => keys.output.out.includes("ready"), { what: `a keyboard (${keys.output.err})` });
      sway.keyboard = keys;
    }
    sway.waybar = sway.start("waybar", ["-c", join(dir, "waybar.json")]);
    await waitFor(() => sway.hasBusName("org.kde.StatusNotifierWatcher"), { ms: 20000, what: "waybar's tray" });
    // The bar is drawn a moment after its tray registers.
    await sleep(500);
  } catch (error) {
    await sway.stop();
    throw error;
  }
  return sway;
}
