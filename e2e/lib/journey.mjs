// Fixtures for the end-to-end journeys: the real kelpa on a private desktop
// (desktop.mjs), started and driven through WebKitWebDriver (webdriver.mjs),
// running as an ordinary user with a fresh profile and a fresh notebook.
//
// The app runs as the user "kelpa-e2e" (created here when missing) whenever
// the tests run as root: root ignores file permissions, and the journeys
// about read-only folders need them to hold. The X server, openbox and tint2
// stay with the test runner; the X server runs without an authority file,
// so it takes local clients of any user.
import { execFile, execFileSync, spawn } from "node:child_process";
import { chmodSync, chownSync, mkdirSync, mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

import { KELPA, ROOT, sleep, startDesktop, waitFor } from "./desktop.mjs";
import { commandOf, descendantsOf, isAlive, signalProcess } from "./processes.mjs";
import { Session, startDriver } from "./webdriver.mjs";

export { sleep, waitFor };

export const USER = "kelpa-e2e";
export const GRAB_KEY = process.env.KELPA_GRAB_KEY ?? join(dirname(KELPA), "grab-key");
export const ARTIFACTS = process.env.KELPA_E2E_ARTIFACTS ?? join(ROOT, "build", "e2e-failures");

const isRoot = process.getuid() === 0;

function lookUpUser() {
  try {
    const uid = Number(execFileSync("id", ["-u", USER], { stdio: ["ignore", "pipe", "ignore"] }));
    const gid = Number(execFileSync("id", ["-g", USER], { stdio: ["ignore", "pipe", "ignore"] }));
    return { name: USER, uid, gid };
  } catch {
    return null;
  }
}

// The ordinary user the app runs as, or null when the tests already run as
// one (then the app runs as the tests' own user).
export function appUser() {
  if (!isRoot) return null;
  let user = lookUpUser();
  if (!user) {
    try {
      execFileSync("useradd", ["--system", "--user-group", "--no-create-home", "--shell", "/usr/sbin/nologin", USER], {
        stdio: ["ignore", "ignore", "pipe"],
      });
    } catch {
      // a parallel test file may have created it first
    }
    user = lookUpUser();
    if (!user) throw new Error(`could not create the user ${USER}`);
  }
  return user;
}

// The command prefix that runs a program as `user`.
export function asUser(user) {
  return user ? ["setpriv", `--reuid=${user.uid}`, `--regid=${user.gid}`, "--init-groups", "--"] : [];
}

function own(path, user) {
  if (user) chownSync(path, user.uid, user.gid);
}

// Today's date key in local time, as the page computes it.
export function dateKey(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function shiftDays(key, days) {
  const [y, m, d] = key.split("-").map(Number);
  return dateKey(new Date(y, m - 1, d + days));
}

// "EEEE, MMMM d" in English, the header title of a day.
export function dayHeading(key) {
  const [y, m, d] = key.split("-").map(Number);
  const date = new Date(y, m - 1, d);
  const weekday = date.toLocaleDateString("en-US", { weekday: "long" });
  const month = date.toLocaleDateString("en-US", { month: "long" });
  return `${weekday}, ${month} ${d}`;
}

const SETTINGS_KEY = "kelpa.settings.v1";

export class Journey {
  constructor(desktop, user, dir) {
    this.desktop = desktop;
    this.user = user;
    this.dir = dir;
    this.home = join(dir, "home");
    this.notebook = join(this.home, "notebook");
    this.driver = null;
    this.session = null;
    this.extra = [];
    // Set before start(): variables the app sees over the journey's own,
    // such as a PATH with fake helper programs first.
    this.envOverrides = {};
  }

  get display() {
    return this.desktop.display;
  }

  // The environment of the app: the desktop's, with the user's own home,
  // XDG folders and session bus.
  get env() {
    return {
      ...this.desktop.env,
      HOME: this.home,
      XDG_CONFIG_HOME: join(this.home, ".config"),
      XDG_DATA_HOME: join(this.home, ".local/share"),
      XDG_CACHE_HOME: join(this.home, ".cache"),
      XDG_RUNTIME_DIR: join(this.dir, "runtime"),
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(this.dir, "runtime", "bus")}`,
      ...(process.env.TZ ? { TZ: process.env.TZ } : {}),
      ...(this.user ? { USER: this.user.name, LOGNAME: this.user.name } : {}),
      ...this.envOverrides,
    };
  }

  // Runs an X tool as the test runner against this desktop.
  x(command, ...args) {
    return this.desktop.x(command, ...args);
  }

  // A path inside the notebook.
  path(...parts) {
    return join(this.notebook, ...parts);
  }

  // Writes a file (text or bytes) into the notebook, owned by the app's user.
  async write(relative, content) {
    const target = this.path(relative);
    let folder = this.notebook;
    for (const part of dirname(relative).split("/").filter((p) => p && p !== ".")) {
      folder = join(folder, part);
      await mkdir(folder, { recursive: true });
      own(folder, this.user);
    }
    await writeFile(target, content);
    own(target, this.user);
    return target;
  }

  read(relative) {
    return readFile(this.path(relative), "utf8");
  }

  async exists(relative) {
    try {
      await readFile(this.path(relative));
      return true;
    } catch (error) {
      if (error.code === "EISDIR") return true;
      return false;
    }
  }

  list(relative = ".") {
    try {
      return readdirSync(this.path(relative)).sort();
    } catch {
      return null;
    }
  }

  // Starts the app through the driver and waits until the page has drawn
  // its frame and the tray holds the icon.
  async start() {
    this.driver = await startDriver(this.env, { prefix: asUser(this.user) });
    this.session = await Session.create(this.driver, KELPA, ["--automation", "--background"]);
    await this.session.setTimeouts({ script: 60000 });
    // A cold start beside a build can take most of a minute.
    await this.desktop.trayIcon({ ms: 60000 });
    await waitFor(() => this.session.execute("return Boolean(document.querySelector('.app-shell'))"), {
      ms: 60000,
      what: "the page to render",
    });
  }

  // Quits the app as the desktop would at log-out (SIGTERM, which kelpa
  // handles like its Quit command), then ends the driver's session.
  async stop() {
    const pid = this.appPid();
    if (pid) {
      signalProcess(pid, "SIGTERM");
      await waitFor(() => !isAlive(pid), { ms: 30000, what: "kelpa to quit" }).catch(() => signalProcess(pid, "SIGKILL"));
    }
    await this.session?.delete();
    this.session = null;
    await this.driver?.stop();
    this.driver = null;
  }

  async restart() {
    await this.stop();
    await this.start();
  }

  // The process id of the app, a child of this journey's driver.
  appPid() {
    if (!this.driver) return null;
    try {
      const out = execFileSync("pgrep", ["-P", String(this.driver.pid), "-x", "kelpa"], { encoding: "utf8" });
      return Number(out.trim().split("\n")[0]) || null;
    } catch {
      return null;
    }
  }

  // Stops the page's web process (SIGSTOP), as a page busy with a long task
  // would be; answers the function that lets it run on. The window and
  // everything native keeps running meanwhile.
  pausePage() {
    const app = this.appPid();
    if (!app) throw new Error("kelpa is not running");
    const pages = descendantsOf(app).filter((pid) => /WebKitWebProcess$/.test(commandOf(pid)[0] ?? ""));
    if (pages.length === 0) throw new Error("kelpa's web process was not found");
    for (const pid of pages) signalProcess(pid, "SIGSTOP");
    return () => pages.forEach((pid) => signalProcess(pid, "SIGCONT"));
  }

  // Kills the app outright (SIGKILL) and forgets its session.
  async killApp() {
    const pid = this.appPid();
    if (!pid) throw new Error("kelpa is not running");
    signalProcess(pid, "SIGKILL");
    await waitFor(() => !isAlive(pid), { what: "kelpa to die" });
    await this.session?.delete();
    this.session = null;
    await this.driver?.stop();
    this.driver = null;
  }

  // Stores settings in the page's local storage and reloads the page so it
  // starts from them, as it would on the next launch.
  async useSettings(settings) {
    await this.session.execute(`localStorage.setItem(${JSON.stringify(SETTINGS_KEY)}, arguments[0]);`, [
      JSON.stringify(settings),
    ]);
    await this.session.execute("window.__replaced = true; setTimeout(() => location.reload(), 0);");
    await waitFor(
      async () => {
        const stored = await this.session.execute("return !window.__replaced && document.readyState === 'complete' && Boolean(document.querySelector('.app-shell')) && localStorage.getItem(arguments[0]);", [SETTINGS_KEY]).catch(() => null);
        return stored && JSON.parse(stored).notebookPath === (settings.notebookPath ?? null);
      },
      { ms: 60000, what: "the page to reload with the settings" },
    );
  }

  async settings() {
    const text = await this.session.execute(`return localStorage.getItem(${JSON.stringify(SETTINGS_KEY)});`);
    return text ? JSON.parse(text) : null;
  }

  // Shows the panel by clicking the tray icon and waits until it has the
  // focus.
  async showPanel() {
    if (!(await this.desktop.isPanelShown())) await this.desktop.clickTray();
    return this.desktop.waitForPanelShownAndFocused();
  }

  // Hides the panel with Escape, which first steps back from a library
  // note or a view over it, then hides the panel. Each Escape goes once the
  // panel has the keyboard, and the next only once the page has answered
  // the last (the screen changed) and the panel is still there: a second
  // Escape sent before the first is handled would step back one screen too
  // many, or reach another window.
  async hidePanelWithEscape() {
    const where = () =>
      this.js(`const t = document.querySelector('.header-title');
        return [t ? t.textContent : '', document.querySelectorAll('[role=dialog], [role=alertdialog], .other-version').length].join('|');`);
    for (let step = 0; step < 8; step++) {
      if (!(await this.desktop.isPanelShown())) return;
      await this.desktop.waitForPanelShownAndFocused();
      const before = await where();
      await this.key("Escape");
      // A layer this does not recognise may close unseen: then, after a
      // while, the next Escape goes anyway.
      await waitFor(async () => !(await this.desktop.isPanelShown()) || (await where()) !== before, {
        ms: 15000,
        what: "the page to answer Escape",
      }).catch(() => {});
    }
    await this.desktop.waitForPanelHidden();
  }

  // Opens the other version the note's line says is waiting, beside the note.
  async compareOtherVersion() {
    await this.click(".inline-message.versions button", "Compare");
    await waitFor(() => this.js(`return Boolean(document.querySelector('.other-version'));`), {
      what: "the other version beside the note",
    });
  }

  // Opens today's note of the journey's notebook: settings pointing at it,
  // the panel shown, and the editor ready.
  async openNotebook(extraSettings = {}) {
    await this.useSettings({ notebookPath: this.notebook, ...extraSettings });
    await this.showPanel();
    await this.waitForEditor();
  }

  // Waits until the editor shows a note and can be typed into.
  async waitForEditor(what = "the editor") {
    await waitFor(
      () =>
        this.session.execute(`const host = document.querySelector('.tiptap-editor-host');
          const content = document.querySelector('.tiptap-content');
          return Boolean(host && content && !host.classList.contains('is-loading') && content.isContentEditable);`),
      { what },
    );
  }

  // Evaluates `script` (a function body) in the page.
  js(script, ...args) {
    return this.session.execute(script, args);
  }

  text(selector) {
    return this.js(`const e = document.querySelector(arguments[0]); return e ? e.textContent : null;`, selector);
  }

  async waitForText(selector, expected, ms = 30000) {
    let last = null;
    try {
      return await waitFor(
        async () => {
          last = await this.text(selector);
          return (expected instanceof RegExp ? expected.test(last ?? "") : last === expected) ? last : null;
        },
        { ms, what: `${selector} to read ${JSON.stringify(expected)}` },
      );
    } catch (error) {
      error.message = `timed out waiting for ${selector} to read ${expected instanceof RegExp ? expected : JSON.stringify(expected)} (it reads ${JSON.stringify(last)})`;
      throw error;
    }
  }

  headerTitle() {
    return this.text(".header-title");
  }

  editorText() {
    return this.js(`const e = document.querySelector('.tiptap-content'); return e ? e.innerText : null;`);
  }

  errorLine() {
    return this.text(".inline-message.error");
  }

  // Whether the editor is the page's focused element (the window itself may
  // not have the keyboard).
  editorIsActive() {
    return this.js(`const e = document.querySelector('.tiptap-content'); return Boolean(e && e.contains(document.activeElement));`);
  }

  // Whether the caret is in the editor, with the keyboard on the page.
  editorHasFocus() {
    return this.js(`const e = document.querySelector('.tiptap-content');
      return Boolean(e && document.hasFocus() && e.contains(document.activeElement));`);
  }

  // Clicks, with the real pointer, the first element that matches `selector`
  // and, when given, whose trimmed text is `text` (a string or a RegExp).
  async click(selector, text) {
    const match = text === undefined ? null : text instanceof RegExp ? { re: text.source } : { is: text };
    const find = `const m = arguments[1];
      const e = [...document.querySelectorAll(arguments[0])].find((e) => {
        const t = e.textContent.trim();
        return m === null || (m.re !== undefined ? new RegExp(m.re).test(t) : t === m.is);
      });`;
    const box = await waitFor(
      () =>
        this.js(
          `${find}
           if (!e || e.disabled) return null;
           e.scrollIntoView({ block: 'nearest' });
           const r = e.getBoundingClientRect();
           const x = r.left + r.width / 2;
           const y = r.top + r.height / 2;
           // Only once nothing covers it (a sheet on its way out, say).
           const top = document.elementFromPoint(x, y);
           return r.width > 0 && r.height > 0 && top && (e === top || e.contains(top)) ? { x, y } : null;`,
          selector,
          match,
        ),
      { what: `${selector}${text === undefined ? "" : ` "${text}"`} to be clickable` },
    );
    await this.clickAt(box.x, box.y);
  }

  // Clicks the button with the accessible label `label`.
  clickLabel(label) {
    return this.click(`button[aria-label="${label.replace(/"/g, '\\"')}"]`);
  }

  // A real pointer click at page coordinates, through the X server, once
  // the panel is on screen.
  async clickAt(x, y, { double = false } = {}) {
    const panel = await this.desktop.mappedPanel();
    const sx = panel.x + Math.round(x);
    const sy = panel.y + Math.round(y);
    const args = ["mousemove", String(sx), String(sy), "click"];
    if (double) args.push("--repeat", "2", "--delay", "80");
    args.push("1");
    await this.x("xdotool", ...args);
  }

  // Types `text` as real key presses into the window that has the focus.
  typeKeys(text, delayMs = 40) {
    return this.x("xdotool", "type", "--delay", String(delayMs), "--", text);
  }

  key(...keys) {
    return this.x("xdotool", "key", "--clearmodifiers", ...keys);
  }

  // A program running as the test runner on this desktop, ended with the
  // journey.
  spawnOnDesktop(command, args, options = {}) {
    const child = spawn(command, args, { env: this.desktop.env, stdio: ["pipe", "pipe", "pipe"], ...options });
    this.extra.push(child);
    return child;
  }

  // Saves what is on screen: the whole display and the page. The page's error
  // line is read first and the page picture is given a time limit, because
  // WebKitWebDriver at times never answers a screenshot request and holds
  // every later request behind it.
  async capture(label) {
    const stamp = `${label.replace(/[^a-z0-9]+/gi, "-").slice(0, 60)}-${Date.now()}`;
    mkdirSync(ARTIFACTS, { recursive: true });
    const saved = [];
    const screen = join(ARTIFACTS, `${stamp}-screen.png`);
    try {
      await this.x("import", "-window", "root", screen);
      saved.push(screen);
    } catch (error) {
      saved.push(`(no screen capture: ${error.message.split("\n")[0]})`);
    }
    let errorLine = null;
    try {
      errorLine = this.session ? await withTimeLimit(this.errorLine(), 10000, "the error line") : null;
    } catch {
      // the page may be gone
    }
    if (this.session) {
      const page = join(ARTIFACTS, `${stamp}-page.png`);
      try {
        writeFileSync(page, await withTimeLimit(this.session.screenshot(), 10000, "the page's screenshot"));
        saved.push(page);
      } catch (error) {
        saved.push(`(no page capture: ${error.message.split("\n")[0]})`);
      }
    }
    return { saved, errorLine };
  }

  async close() {
    for (const child of this.extra) {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    }
    // The notebook may have been made read-only by a journey.
    if (this.user) execFileSync("chmod", ["-R", "u+rwX", this.dir]);
    await this.stop().catch(() => {});
    await this.bus?.stop();
    await this.desktop.stop();
    // The web processes may still be writing their caches as they go.
    await rm(this.dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

// A private session bus's configuration: the usual session policy,
// listening at `address`. With `services`, it activates programs only from
// that folder; without, from nowhere.
export function sessionBusConfig(address, services = null) {
  return `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>${address}</listen>
  <auth>EXTERNAL</auth>
${services ? `  <servicedir>${services}</servicedir>\n` : ""}  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;
}

// A session bus owned by the app's user, so that the app and the bus agree
// on who is talking. It starts no services on demand: the accessibility bus
// and its registry would outlive the journey.
async function startUserBus(journey) {
  const socket = join(journey.dir, "runtime", "bus");
  const config = join(journey.dir, "bus.conf");
  writeFileSync(
    config,
    sessionBusConfig(`unix:path=${socket}`),
  );
  const [command, ...args] = [...asUser(journey.user), "dbus-daemon", `--config-file=${config}`, "--nofork", "--nopidfile"];
  const child = spawn(command, args, { env: journey.env, stdio: ["ignore", "ignore", "pipe"] });
  let errors = "";
  child.stderr.on("data", (chunk) => (errors += chunk));
  const exited = new Promise((done) => child.once("exit", done));
  await waitFor(
    () => {
      if (child.exitCode !== null) throw new Error(`the session bus ended: ${errors}`);
      return readdirSync(dirname(socket)).includes("bus");
    },
    { what: "the session bus" },
  );
  return {
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill("SIGTERM");
      await exited;
    },
  };
}

// A fresh desktop, profile and (empty) notebook folder; the app is not
// started yet.
export async function newJourney({ trayAt = "left" } = {}) {
  const user = appUser();
  const dir = mkdtempSync(join(tmpdir(), "kelpa-journey-"));
  chmodSync(dir, 0o755);
  own(dir, user);
  for (const sub of ["home", "home/.config", "home/.local", "home/.local/share", "home/.cache", "runtime", "home/notebook"]) {
    mkdirSync(join(dir, sub), { mode: 0o700 });
    own(join(dir, sub), user);
  }
  const desktop = await startDesktop({ trayAt });
  const journey = new Journey(desktop, user, dir);
  try {
    journey.bus = await startUserBus(journey);
  } catch (error) {
    await journey.close();
    throw error;
  }
  return journey;
}

// Wraps a test body so that a failure names a capture of the screen and the
// page's error line.
function withTimeLimit(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer for ${what} within ${ms} ms`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

export function onScreen(getJourney, body) {
  return async (context) => {
    try {
      await body(context);
    } catch (error) {
      const journey = getJourney();
      if (!journey) throw error;
      const { saved, errorLine } = await journey.capture(context?.name ?? "journey");
      error.message += `\n    on screen: ${saved.join(", ")}\n    error line: ${errorLine === null ? "(none)" : JSON.stringify(errorLine)}`;
      throw error;
    }
  };
}

// Runs `execFile` and answers its standard output.
export function run(command, args, options = {}) {
  return new Promise((done, failed) => {
    execFile(command, args, { timeout: 20000, ...options }, (error, stdout, stderr) => {
      if (error) failed(new Error(`${command} ${args.join(" ")}: ${stderr || error.message}`));
      else done(stdout);
    });
  });
}
