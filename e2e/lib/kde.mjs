// A private headless KDE Plasma 5.27 for one test: kwin_wayland on its
// virtual backend with XWayland, plasmashell with its default bottom panel
// (the system tray among its widgets), kded5 (whose module is the tray's
// StatusNotifierWatcher), kactivitymanagerd (without which plasmashell
// loads no shell), and xdg-desktop-portal with the KDE backend, all on a
// session bus of their own that activates nothing: every program of the
// session is started here, and stopped here.
//
// KWin is asked rather than guessed: its scripting lists the windows it
// manages (layer surfaces included) with their geometry and which one is
// active, printed to its standard error; plasmashell's scripting tells
// where the tray sits on the panel. Pixels come from KWin's screenshot
// service (kwin_screenshot.py), clicks and keys from its fake input
// (kwin_fake_input.py).
//
// Everything runs as an ordinary user when the tests run as root, as a
// real session does.
import { spawnSync } from "node:child_process";
import { chmodSync, chownSync, existsSync, readFileSync, readdirSync, realpathSync } from "node:fs";
import { copyFile, mkdir, mkdtemp, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { ROOT, SYSTEM_PYTHON, sleep, waitFor } from "./desktop.mjs";
import { appUser, sessionBusConfig } from "./journey.mjs";
import { stopProcess } from "./programs.mjs";
import { UserSession } from "./user_session.mjs";
import { isAlive, signalProcess } from "./processes.mjs";

export const SCREEN = { width: 1280, height: 800 };
// Where the pointer rests between clicks: the empty desktop, away from the
// bar and from where kelpa's panel comes.
export const REST = { x: 200, y: 200 };
export const KEY_ESCAPE = 1; // evdev

const LIBEXEC = ["/usr/lib/x86_64-linux-gnu/libexec", "/usr/libexec", "/usr/lib/libexec"];
const WATCHER = "org.kde.StatusNotifierWatcher";

function libexec(name) {
  for (const folder of LIBEXEC) {
    if (existsSync(join(folder, name))) return join(folder, name);
  }
  // Debian keeps some under the multiarch folder of another architecture.
  for (const folder of existsSync("/usr/lib") ? readdirSync("/usr/lib") : []) {
    const path = join("/usr/lib", folder, "libexec", name);
    if (existsSync(path)) return path;
  }
  return null;
}

function which(command) {
  const run = spawnSync("sh", ["-c", `command -v ${command}`], { encoding: "utf8" });
  return run.status === 0 ? run.stdout.trim() : null;
}

// What this desktop needs that the machine lacks, by name.
export function missingPrograms() {
  const missing = ["kwin_wayland", "plasmashell", "kded5", "Xwayland", "xprop", "gdbus", "dbus-daemon", "dbus-monitor", "setpriv"].filter(
    (command) => !which(command),
  );
  for (const name of ["kactivitymanagerd", "xdg-desktop-portal", "xdg-desktop-portal-kde"]) {
    if (!libexec(name)) missing.push(name);
  }
  // plasmashell's desktop shell and Qt's Wayland platform come in packages
  // of their own.
  if (!existsSync("/usr/share/plasma/shells/org.kde.plasma.desktop")) missing.push("plasma-desktop");
  if (!readdirSync("/usr/lib").some((folder) => existsSync(join("/usr/lib", folder, "qt5/plugins/platforms/libqwayland-generic.so")))) {
    missing.push("qtwayland5");
  }
  if (spawnSync(SYSTEM_PYTHON, ["-c", "from gi.repository import Gio"], { stdio: "ignore" }).status !== 0) {
    missing.push("python3-gi");
  }
  return missing;
}

// A PPM (P6) image: width, height and the RGB bytes.
function parsePpm(buffer) {
  const header = buffer.toString("latin1", 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(`not a P6 image: ${buffer.toString("latin1", 0, 16)}`);
  return { width: Number(header[1]), height: Number(header[2]), pixels: buffer.subarray(header[0].length) };
}

// KWin takes screenshots only for programs whose desktop entry names its
// screenshot interface, found by the program's executable; the screenshot
// helper runs on the system's Python. KWin reads the first entry whose Exec
// is that executable, and Python ships one of its own (python3.11.desktop):
// ours takes its id too, so that it hides the system's.
function screenshotEntries() {
  const python = realpathSync(SYSTEM_PYTHON);
  const entry = `[Desktop Entry]
Type=Application
Name=Screenshots for kelpa's tests
Exec=${python}
NoDisplay=true
X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2
`;
  const ids = new Set(["kelpa-tests-screenshots.desktop"]);
  for (const folder of ["/usr/local/share/applications", "/usr/share/applications"]) {
    if (!existsSync(folder)) continue;
    for (const name of readdirSync(folder).filter((n) => n.endsWith(".desktop"))) {
      try {
        const exec = readFileSync(join(folder, name), "utf8").match(/^Exec=(\S+)/m)?.[1];
        if (exec?.startsWith("/") && realpathSync(exec) === python) ids.add(name);
      } catch {
        // unreadable, or its program is gone
      }
    }
  }
  return [...ids].map((id) => ({ id, entry }));
}

export class Plasma extends UserSession {
  constructor(dir, user, env) {
    super(dir, user, env);
    this.scripts = 0;
  }

  gdbus(destination, path, method, ...args) {
    return this.tool("gdbus", ["call", "--session", "--dest", destination, "--object-path", path, "--method", method, ...args]);
  }

  hasBusName(name) {
    return this.gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", name).then(
      (answer) => answer.includes("true"),
      () => false,
    );
  }

  // Ends a kelpa started by startKelpa, and waits until its icon has left
  // the tray.
  async stopKelpa(kelpa) {
    await stopProcess(kelpa);
    this.kelpas = this.kelpas.filter((started) => started !== kelpa);
    await waitFor(async () => (await this.itemsInTray()).length === 0, { what: "kelpa's icon to leave the tray" });
  }

  // Runs `body` (JavaScript that ends by returning a value) in KWin's
  // scripting; answers the value. KWin prints a script's print() calls on
  // its standard error, each with a "js: " in front.
  async kwin(body) {
    const name = `kelpa-query-${++this.scripts}`;
    const file = join(this.dir, "scripts", `${name}.js`);
    await writeFile(file, `print(${JSON.stringify(name)} + " " + JSON.stringify((function () {\n${body}\n})()));\n`, { mode: 0o644 });
    const seen = this.kwinProcess.output.err.length;
    const id = (await this.gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript", file, name)).match(/-?\d+/)[0];
    if (Number(id) < 0) throw new Error(`KWin did not load ${file}`);
    try {
      await this.gdbus("org.kde.KWin", `/${id}`, "org.kde.kwin.Script.run");
      const line = await waitFor(
        () => this.kwinProcess.output.err.slice(seen).split("\n").find((l) => l.startsWith(`js: ${name} `)),
        { ms: 10000, what: `KWin to run ${name}` },
      );
      return JSON.parse(line.slice(`js: ${name} `.length));
    } finally {
      await this.gdbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript", name).catch(() => {});
    }
  }

  // The windows KWin manages, as it sees them, and which one is active.
  async windows() {
    return this.kwin(`
      var windows = workspace.clientList().map(function (w) {
        var g = w.frameGeometry;
        return {
          id: String(w.internalId), resourceClass: String(w.resourceClass), caption: String(w.caption),
          x: g.x, y: g.y, width: g.width, height: g.height, layer: w.layer, dock: w.dock,
          x11: w.windowId ? true : false, active: w.active, pid: w.pid,
        };
      });
      var active = workspace.activeClient;
      return { windows: windows, active: active ? String(active.internalId) : null };`);
  }

  // Plasma's panel along the bottom, as KWin has placed it.
  async barWindow() {
    const { windows } = await this.windows();
    return windows.find((w) => w.dock && w.resourceClass === "org.kde.plasmashell") ?? null;
  }

  // The system tray's rectangle on screen: plasmashell knows where the
  // widget sits in its panel, KWin where the panel is.
  async trayRect(bar) {
    const text = await this.gdbus(
      "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript",
      `var found = [];
       panels().forEach(function (p) { p.widgets("org.kde.plasma.systemtray").forEach(function (w) { found.push(w.geometry); }); });
       print(JSON.stringify(found.map(function (g) { return { x: g.x, y: g.y, width: g.width, height: g.height }; })));`,
    );
    const trays = JSON.parse(text.slice(text.indexOf("["), text.lastIndexOf("]") + 1));
    if (trays.length !== 1 || !(trays[0].width > 0)) return null;
    const t = trays[0];
    return { x: bar.x + Math.round(t.x), y: bar.y + Math.round(t.y), width: Math.round(t.width), height: Math.round(t.height) };
  }

  async screenshot(area) {
    const ppm = await this.tool(
      SYSTEM_PYTHON,
      [join(ROOT, "e2e/lib/kwin_screenshot.py"), String(area.x), String(area.y), String(area.width), String(area.height)],
      { encoding: "buffer" },
    );
    return parsePpm(ppm);
  }

  // The fake input helper: one command a line, each answered with "done".
  async input(command) {
    const before = this.pointer.output.out.split("\n").filter((l) => l === "done").length;
    this.pointer.child.stdin.write(`${command}\n`);
    await waitFor(() => this.pointer.output.out.split("\n").filter((l) => l === "done").length > before, {
      what: `KWin to take "${command}" (${this.pointer.output.err})`,
    });
  }

  // A real click of KWin's pointer in the middle of `rect`.
  click(rect) {
    return this.input(`click ${rect.x + Math.floor(rect.width / 2)} ${rect.y + Math.floor(rect.height / 2)}`);
  }

  // Moves the pointer to rest, so that no hover or tooltip changes the bar.
  rest() {
    return this.input(`move ${REST.x} ${REST.y}`);
  }

  key(code) {
    return this.input(`key ${code}`);
  }

  // The StatusNotifierItems Plasma's tray holds, as "service/path".
  async itemsInTray() {
    const text = await this.gdbus(
      WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get", WATCHER, "RegisteredStatusNotifierItems",
    );
    return [...text.matchAll(/'([^']+)'/g)].map((m) => m[1]);
  }

  // Processes of this session still running, by their environment: some
  // are started detached (KIO workers, kconf_update's helpers, what the
  // portal opens), outside any process group started here.
  sessionProcesses() {
    const mark = `XDG_RUNTIME_DIR=${this.env.XDG_RUNTIME_DIR}`;
    const found = [];
    for (const name of readdirSync("/proc")) {
      if (!/^\d+$/.test(name) || Number(name) === process.pid) continue;
      try {
        const environ = readFileSync(`/proc/${name}/environ`, "latin1").split("\0");
        if (!environ.includes(mark) || !isAlive(Number(name))) continue;
        found.push({ pid: Number(name), command: readFileSync(`/proc/${name}/cmdline`, "latin1").split("\0").filter(Boolean) });
      } catch {
        // gone, or not ours to read
      }
    }
    return found;
  }

  async stop() {
    if (this.pointer) this.pointer.child.stdin.end();
    for (const started of [...this.kelpas].reverse()) await stopProcess(started);
    for (const started of [...this.processes].reverse()) await stopProcess(started);
    for (const signal of ["SIGTERM", "SIGKILL"]) {
      const left = this.sessionProcesses();
      if (!left.length) break;
      for (const { pid } of left) signalProcess(pid, signal);
      await waitFor(() => this.sessionProcesses().length === 0, { ms: 3000, what: "the session's programs to end" }).catch(() => {});
    }
    await rm(this.dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// XWayland's display, from the command line KWin gave it.
function xwaylandDisplay(kwin) {
  const run = spawnSync("ps", ["-o", "args=", "--ppid", String(kwin.child.pid)], { encoding: "utf8" });
  return run.stdout.match(/Xwayland (:\d+)/)?.[1] ?? null;
}

// Starts the session and waits until the bar and its tray are drawn;
// answers a Plasma with `bar` (the panel's rectangle) and `tray` (the
// tray's, before any item of kelpa's).
export async function startPlasma() {
  const user = appUser();
  const dir = await mkdtemp(join(tmpdir(), "kelpa-kde-"));
  chmodSync(dir, 0o755);
  const home = join(dir, "home");
  const runtime = join(dir, "runtime");
  const config = join(home, ".config");
  const data = join(home, ".local/share");
  const folders = [home, runtime, config, join(home, ".local"), data, join(data, "applications"), join(home, ".cache")];
  for (const folder of folders) {
    await mkdir(folder, { recursive: true, mode: 0o700 });
    if (user) chownSync(folder, user.uid, user.gid);
  }
  await mkdir(join(dir, "services"), { mode: 0o755 });
  await mkdir(join(dir, "scripts"), { mode: 0o755 });
  for (const { id, entry } of screenshotEntries()) await writeFile(join(data, "applications", id), entry, { mode: 0o644 });
  // The package gives kwin_wayland a file capability (CAP_SYS_RESOURCE, for
  // its real-time scheduling) that a container does not grant: a plain copy
  // runs without it.
  const kwinBinary = join(dir, "kwin_wayland");
  await copyFile(which("kwin_wayland"), kwinBinary);
  chmodSync(kwinBinary, 0o755);
  const address = `unix:path=${join(runtime, "bus")}`;
  await writeFile(join(dir, "bus.conf"), sessionBusConfig(address, join(dir, "services")), { mode: 0o644 });

  const env = {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    HOME: home,
    XDG_CONFIG_HOME: config,
    XDG_DATA_HOME: data,
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_RUNTIME_DIR: runtime,
    DBUS_SESSION_BUS_ADDRESS: address,
    NO_AT_BRIDGE: "1",
    GTK_A11Y: "none",
    // What a Plasma Wayland session says about itself.
    XDG_SESSION_TYPE: "wayland",
    XDG_CURRENT_DESKTOP: "KDE",
    XDG_SESSION_DESKTOP: "KDE",
    KDE_FULL_SESSION: "true",
    KDE_SESSION_VERSION: "5",
  };
  const plasma = new Plasma(dir, user, env);
  const busName = (name, what, ms = 30000) => waitFor(() => plasma.hasBusName(name), { ms, interval: 100, what });
  try {
    const bus = plasma.start("dbus-daemon", [`--config-file=${join(dir, "bus.conf")}`, "--nofork", "--nopidfile"]);
    await busName("org.freedesktop.DBus", `the session bus (${bus.output.err})`);

    // Restricted Wayland interfaces (fake input) for every client.
    const kwin = plasma.start(
      kwinBinary,
      ["--virtual", "--xwayland", "--width", String(SCREEN.width), "--height", String(SCREEN.height), "--socket", "wayland-0", "--no-lockscreen"],
      { KWIN_WAYLAND_NO_PERMISSION_CHECKS: "1" },
    );
    plasma.kwinProcess = kwin;
    await waitFor(async () => (await readdir(runtime)).includes("wayland-0"), { ms: 30000, what: `KWin's socket (${kwin.output.err.slice(-800)})` });
    await busName("org.kde.KWin", `KWin on the bus (${kwin.output.err.slice(-800)})`);
    const display = await waitFor(() => xwaylandDisplay(kwin), { ms: 30000, what: "XWayland" });
    Object.assign(env, { WAYLAND_DISPLAY: "wayland-0", DISPLAY: display, QT_QPA_PLATFORM: "wayland" });
    // KWin takes X clients on XWayland's socket before XWayland has set
    // up, and they wait: kded5's appmenu module would hang there, holding
    // up the tray's watcher, when the machine is busy.
    await waitFor(() => plasma.tool("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"]).then(() => true, () => false), {
      ms: 60000,
      interval: 250,
      what: `XWayland to answer on ${display}`,
    });

    // Before plasmashell, so that it finds a pointer on the seat.
    plasma.pointer = plasma.start(SYSTEM_PYTHON, [join(ROOT, "e2e/lib/kwin_fake_input.py")], {}, { input: true });
    await waitFor(() => plasma.pointer.output.out.includes("ready"), { ms: 15000, what: `KWin's fake input (${plasma.pointer.output.err})` });
    await plasma.rest();

    const kded = plasma.start("kded5", []);
    await busName(WATCHER, `kded5's StatusNotifierWatcher (${kded.output.err.slice(-800)})`);
    const activities = plasma.start(libexec("kactivitymanagerd"), []);
    await busName("org.kde.ActivityManager", `kactivitymanagerd (${activities.output.err.slice(-800)})`);
    const portalKde = plasma.start(libexec("xdg-desktop-portal-kde"), []);
    await busName("org.freedesktop.impl.portal.desktop.kde", `xdg-desktop-portal-kde (${portalKde.output.err.slice(-800)})`);
    plasma.portalKde = portalKde;
    const portal = plasma.start(libexec("xdg-desktop-portal"), []);
    await busName("org.freedesktop.portal.Desktop", `xdg-desktop-portal (${portal.output.err.slice(-800)})`);

    const shell = plasma.start("plasmashell", ["--no-respawn"]);
    plasma.shell = shell;
    plasma.bar = await waitFor(async () => (await plasma.hasBusName("org.kde.plasmashell")) && plasma.barWindow(), {
      ms: 60000,
      interval: 250,
      what: `Plasma's panel (${shell.output.err.slice(-800)})`,
    });
    plasma.tray = await waitFor(() => plasma.trayRect(plasma.bar).catch(() => null), { ms: 30000, interval: 250, what: "the panel's system tray" });
    await waitFor(() => plasma.gdbus(WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get", WATCHER, "IsStatusNotifierHostRegistered").then((a) => a.includes("true"), () => false), {
      what: "the tray to watch for items",
    });
  } catch (error) {
    await plasma.stop();
    throw error;
  }
  return plasma;
}

// The bar's pixels once drawn and holding still (two looks in a row agree).
export async function settledPixels(plasma, area, what = "the bar to be drawn") {
  let last = null;
  return waitFor(
    async () => {
      const now = await plasma.screenshot(area);
      const settled = last !== null && now.pixels.equals(last.pixels);
      last = now;
      return settled ? now : null;
    },
    { ms: 30000, interval: 200, what },
  );
}

// The icons drawn in the tray, left to right: runs of columns that differ
// from the bar's background (the tray's leftmost column, which its padding
// keeps empty), each with its pixels.
export function glyphsIn(image) {
  const at = (x, y) => (y * image.width + x) * 3;
  const plain = (x) => {
    for (let y = 0; y < image.height; y++) {
      for (let c = 0; c < 3; c++) {
        if (Math.abs(image.pixels[at(x, y) + c] - image.pixels[at(0, y) + c]) > 24) return false;
      }
    }
    return true;
  };
  const glyphs = [];
  for (let x = 0; x < image.width; x++) {
    if (plain(x)) continue;
    let end = x;
    while (end + 1 < image.width && !plain(end + 1)) end++;
    let top = image.height;
    let bottom = -1;
    for (let y = 0; y < image.height; y++) {
      for (let gx = x; gx <= end; gx++) {
        if (image.pixels.subarray(at(gx, y), at(gx, y) + 3).some((v, c) => Math.abs(v - image.pixels[at(0, y) + c]) > 24)) {
          top = Math.min(top, y);
          bottom = Math.max(bottom, y);
        }
      }
    }
    const rows = [];
    for (let y = top; y <= bottom; y++) rows.push(image.pixels.subarray(at(x, y), at(end, y) + 3));
    glyphs.push({ x, y: top, width: end - x + 1, height: bottom - top + 1, rows });
    x = end;
  }
  return glyphs;
}

// Whether two glyphs draw the same icon, wherever each stands.
function sameGlyph(a, b) {
  if (a.width !== b.width || a.height !== b.height) return false;
  let difference = 0;
  a.rows.forEach((row, y) => row.forEach((v, i) => (difference += Math.abs(v - b.rows[y][i]))));
  return difference / (a.width * a.height * 3) < 12;
}

// kelpa's icon in the tray: the one glyph there that was not in `bareTray`
// (a screenshot of the tray before kelpa started), once the tray holds
// still; in screen coordinates, with every glyph the tray now draws.
export async function newIconInTray(plasma, bareTray, what = "kelpa's icon in the tray") {
  const before = glyphsIn(bareTray);
  let last = null;
  return waitFor(
    async () => {
      const tray = await plasma.trayRect(plasma.bar).catch(() => null);
      if (!tray) return null;
      const image = await plasma.screenshot(tray);
      const glyphs = glyphsIn(image);
      const fresh = glyphs.filter((g) => !before.some((b) => sameGlyph(g, b)));
      const now = JSON.stringify({ tray, glyphs: glyphs.map(({ x, y, width, height }) => [x, y, width, height]) });
      const settled = now === last;
      last = now;
      if (!settled || fresh.length === 0) return null;
      const place = (g) => ({ x: tray.x + g.x, y: tray.y + g.y, width: g.width, height: g.height });
      return { tray, icons: fresh.map(place), all: glyphs.map(place) };
    },
    { ms: 30000, interval: 200, what, state: () => last },
  );
}

export { sleep };
