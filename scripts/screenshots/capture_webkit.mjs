// Photographs kelpa's real page in WebKitGTK, driven through WebKitWebDriver,
// over a sample notebook written to a private home folder. With the kelpa
// program itself, the panel runs on a private desktop (Xvfb, openbox, a tint2
// tray) and is shown from its tray icon; with page-host (the page and the real
// command table in a plain 412 x 560 window) a bare Xvfb is enough.
// Usage: node capture_webkit.mjs KELPA_OR_PAGE_HOST_BINARY OUT_DIR
import { mkdtemp, mkdir, rm, utimes, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { startDesktop } from "../../e2e/lib/desktop.mjs";
import { startXvfb } from "../../e2e/lib/xvfb.mjs";
import { Session, startDriver, waitFor } from "../../e2e/lib/webdriver.mjs";
import { runScenes } from "./run_scenes.mjs";
import { DAILY_TEXT, FOLDERS, NOTEBOOK_NAME, NOTES, settingsFor } from "./sample_notebook.mjs";

const [binary, outDir] = process.argv.slice(2).map((p) => resolve(p));

async function writeSampleNotebook(root) {
  const now = Date.now();
  const today = new Date();
  const pad = (n) => String(n).padStart(2, "0");
  const todayKey = `${today.getFullYear()}-${pad(today.getMonth() + 1)}-${pad(today.getDate())}`;
  await mkdir(join(root, "daily"), { recursive: true });
  await writeFile(join(root, "daily", `${todayKey}.md`), DAILY_TEXT);
  for (const folder of FOLDERS) await mkdir(join(root, "notes", folder), { recursive: true });
  for (const [id, , minutesAgo, text] of NOTES) {
    const file = join(root, "notes", `${id}.md`);
    await mkdir(dirname(file), { recursive: true });
    await writeFile(file, text);
    const when = new Date(now - minutesAgo * 60 * 1000);
    await utimes(file, when, when);
  }
}

const pagesShown = { show: async () => {}, capture: null };
const isPanel = basename(binary) === "kelpa";
let home;
let env;
let stopDisplay;
if (isPanel) {
  const desktop = await startDesktop({ trayAt: "center" });
  home = desktop.env.HOME;
  env = desktop.env;
  stopDisplay = async () => desktop.stop();
  pagesShown.show = async () => {
    await desktop.trayIcon();
    if (!(await desktop.isPanelShown())) await desktop.clickTray();
    await desktop.waitForPanelShownAndFocused();
  };
  // The panel is a real window on the private display: photograph it there.
  // WebKitWebDriver at times never answers a screenshot request on an idle page.
  pagesShown.capture = async (path) => {
    const panel = await desktop.panelWindow();
    await desktop.x("import", "-window", panel.window, path);
  };
} else {
  home = await mkdtemp(join(tmpdir(), "kelpa-screenshots-"));
  const xvfb = await startXvfb();
  env = {
    ...process.env,
    DISPLAY: xvfb.display,
    HOME: home,
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_CACHE_HOME: join(home, ".cache"),
    NO_AT_BRIDGE: "1",
    GDK_BACKEND: "x11",
  };
  stopDisplay = async () => {
    await xvfb.stop();
    await rm(home, { recursive: true, force: true });
  };
}
const notebook = join(home, NOTEBOOK_NAME);
await writeSampleNotebook(notebook);
const driver = await startDriver(env);

let sharedSession = null;
const pages = {
  async open(scene, theme) {
    // One kelpa serves every scene (a second one would race the first for the
    // tray); a reload with the scene's settings gives each a fresh page.
    let session = sharedSession;
    if (!session) {
      session = await Session.create(driver, binary);
      await session.setTimeouts({ script: 15000 });
      if (isPanel) sharedSession = session;
    }
    await pagesShown.show();
    const settings = settingsFor(scene.hasNotebook === false ? null : notebook, theme);
    await waitFor(() => session.evaluate("return !!document.querySelector('.app-shell')"), { what: "the page" });
    // The old document is marked, so the wait below can only end on the new one.
    await session.evaluate(
      "window.__beforeReload = true; localStorage.setItem('kelpa.settings.v1', args[0]); location.reload();",
      [JSON.stringify(settings)],
    ).catch(() => {});
    await waitFor(
      () =>
        session.evaluate("return !window.__beforeReload && !!document.querySelector('.app-shell')").catch(() => false),
      { what: "the reloaded page" },
    );
    const present = (selector) => session.evaluate("return !!document.querySelector(args[0])", [selector]);
    return {
      wait: (selector) => waitFor(() => present(selector), { ms: 5000, what: selector }),
      // The element may be drawn again between the look-up and the click, so
      // both happen in one script, retried until it finds the element.
      click: (selector) =>
        waitFor(
          () =>
            session.evaluate(
              "const element = document.querySelector(args[0]); if (!element) return false; element.click(); return true;",
              [selector],
            ),
          { ms: 5000, what: selector },
        ),
      async fill(selector, text) {
        await waitFor(() => present(selector), { ms: 5000, what: selector });
        await session.sendKeys(await session.findElement(selector), text);
      },
      // A real pointer over the element, so :hover styles show.
      async hover(selector) {
        const box = await session.evaluate(
          "const r = document.querySelector(args[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];",
          [selector],
        );
        await session.performActions([
          {
            type: "pointer",
            id: "mouse",
            parameters: { pointerType: "mouse" },
            actions: [{ type: "pointerMove", origin: "viewport", x: Math.round(box[0]), y: Math.round(box[1]) }],
          },
        ]);
      },
      scroll: (selector) => session.evaluate("document.querySelector(args[0]).scrollIntoView()", [selector]),
      screenshot: async (path) =>
        pagesShown.capture ? pagesShown.capture(path) : writeFile(path, await session.screenshot()),
      close: async () => {
        if (!isPanel) await session.delete();
      },
    };
  },
};

let failures = [];
try {
  failures = await runScenes(pages, outDir);
} finally {
  await sharedSession?.delete();
  await driver.stop();
  await stopDisplay();
}
if (failures.length) {
  console.error(`screenshots that could not be arranged:\n  ${failures.join("\n  ")}`);
  process.exit(1);
}
