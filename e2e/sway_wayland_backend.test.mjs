// kelpa on GDK's Wayland backend in sway, through what a person does there:
// a right click on its icon in waybar opens waybar's menu, built from
// kelpa's dbusmenu, and its entries show the panel and quit kelpa; an image
// put on the Wayland clipboard by wl-copy and pasted with Ctrl+V is stored
// beside the note, whole, however large. Menus and layer surfaces are not in
// sway's tree, so they are found in grim's screenshots, as the pixels that
// changed against the screen without them. Ctrl+V comes from the seat's own
// virtual keyboard, not wtype, whose keymap GTK's paste binding never sees.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chownSync, createReadStream, existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { waitFor } from "./lib/desktop.mjs";
import { BAR_HEIGHT, SCREEN, changedRect, startSway } from "./lib/sway.mjs";
import { DRIVER } from "./lib/webdriver.mjs";

const PANEL = { width: 412, height: 560 };
// Where the panel goes when it is shown without a point to drop from: the
// top right, its margin from the screen's edge, below the bar.
const PANEL_AT_TOP_RIGHT = { x: SCREEN.width - 12 - PANEL.width, y: BAR_HEIGHT + 10, ...PANEL };
const BELOW_BAR = { x: 0, y: BAR_HEIGHT, width: SCREEN.width, height: SCREEN.height - BAR_HEIGHT };

function installed(command) {
  try {
    execFileSync("sh", ["-c", `command -v ${command}`], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

function skipUnless(commands) {
  const missing = commands.filter((command) => !installed(command));
  return missing.length ? `not installed: ${missing.join(", ")} (scripts/setup.sh)` : false;
}

const center = (rect) => ({ x: rect.x + Math.floor(rect.width / 2), y: rect.y + Math.floor(rect.height / 2) });

// The entries of a menu drawn in `rect` of a screenshot, top to bottom, each
// as the band of rows its label's glyphs take. A row holds a label when, in
// the middle half of the menu (clear of its rounded corners), some pixels are
// the menu's background and some are not; rows of its border and shadow hold
// none of the background. Rows a few apart (the dot over an i) are one label.
function menuEntries(shot, rect) {
  const left = rect.x + Math.floor(rect.width / 4);
  const right = rect.x + Math.floor((rect.width * 3) / 4);
  const colour = (x, y) => {
    const i = (y * shot.width + x) * 3;
    return (shot.pixels[i] << 16) | (shot.pixels[i + 1] << 8) | shot.pixels[i + 2];
  };
  const counts = new Map();
  for (let y = rect.y; y < rect.y + rect.height; y++) {
    for (let x = left; x < right; x++) counts.set(colour(x, y), (counts.get(colour(x, y)) ?? 0) + 1);
  }
  const background = [...counts].sort((a, b) => b[1] - a[1])[0][0];
  const entries = [];
  for (let y = rect.y; y < rect.y + rect.height; y++) {
    let plain = 0;
    for (let x = left; x < right; x++) if (colour(x, y) === background) plain++;
    if (plain === 0 || plain === right - left) continue;
    const band = entries.at(-1);
    if (band && y - (band.y + band.height) <= 2) band.height = y - band.y + 1;
    else entries.push({ x: rect.x, y, width: rect.width, height: 1 });
  }
  return entries;
}

describe(
  "kelpa's menu in waybar, opened with a real right click",
  { skip: skipUnless(["sway", "waybar", "grim", "swaymsg", "wtype"]) },
  () => {
    let sway;
    let bare; // the desktop before kelpa came
    let bar; // the desktop with kelpa's icon in the bar, nothing open
    let icon;
    let kelpa;

    before(async () => {
      sway = await startSway();
      bare = await sway.screenshot();
      kelpa = sway.startKelpa();
      icon = await sway.trayIcon(bare, `kelpa's icon in waybar (${kelpa.output.err.slice(-500)})`);
      bar = await sway.screenshot();
    });

    after(async () => {
      await sway?.stop();
    });

    // Opens the menu with a right click on the icon; answers its rectangle
    // and its entries once it is drawn whole.
    async function openMenu() {
      const point = center(icon);
      await sway.click(point.x, point.y, "button3");
      return waitFor(
        async () => {
          const shot = await sway.screenshot();
          const rect = changedRect(bar, shot);
          if (!rect || rect.height < BAR_HEIGHT) return null;
          const entries = menuEntries(shot, rect);
          return entries.length === 2 ? { rect, entries } : null;
        },
        {
          ms: 15000,
          interval: 100,
          what: "waybar's menu after a right click on the icon",
          state: () => ({ icon, waybar: sway.waybar.output.err.slice(-500) }),
        },
      );
    }

    test("the menu opens under the icon with two entries, and the first, Show kelpa, shows the panel with the keyboard", async () => {
      const menu = await openMenu();
      // Hung from the icon, reaching below the bar, inside the screen.
      assert.ok(menu.rect.y <= icon.y + icon.height && menu.rect.y + menu.rect.height > BAR_HEIGHT, JSON.stringify(menu));
      assert.ok(menu.rect.x + menu.rect.width <= SCREEN.width && menu.rect.x + menu.rect.width > icon.x, JSON.stringify(menu));

      const show = center(menu.entries[0]);
      await sway.click(center(menu.rect).x, show.y);
      // The menu has gone and the panel stands at the top right.
      let below = null;
      await waitFor(
        async () => {
          below = changedRect(bar, await sway.screenshot(), BELOW_BAR);
          return below && JSON.stringify(below) === JSON.stringify(PANEL_AT_TOP_RIGHT);
        },
        {
          ms: 15000,
          interval: 100,
          what: `the panel at ${JSON.stringify(PANEL_AT_TOP_RIGHT)} after Show kelpa`,
          state: () => ({ below, kelpa: kelpa.output.err.slice(-500) }),
        },
      );

      // The keyboard went to the panel, not back to the bar the menu hung from.
      await sway.tool("wtype", ["-k", "Escape"]);
      await waitFor(async () => changedRect(bar, await sway.screenshot(), BELOW_BAR) === null, {
        ms: 15000,
        interval: 100,
        what: "the panel hidden by Escape",
      });
    });

    test("the second entry, Quit kelpa, ends kelpa with status 0 and takes its icon from the bar", async () => {
      const menu = await openMenu();
      const quit = center(menu.entries[1]);
      await sway.click(center(menu.rect).x, quit.y);
      await waitFor(() => kelpa.child.exitCode !== null || kelpa.child.signalCode !== null, {
        ms: 15000,
        what: "kelpa to quit after Quit kelpa",
        state: () => kelpa.output.err.slice(-500),
      });
      assert.deepEqual(await kelpa.exited, { code: 0, signal: null }, kelpa.output.err.slice(-500));
      await waitFor(async () => changedRect(bare, await sway.screenshot()) === null, {
        ms: 15000,
        interval: 100,
        what: "the bar without kelpa's icon and without the menu",
      });
    });
  },
);

const SETTINGS_KEY = "kelpa.settings.v1";

// Every image the editor shows, once each has been decoded.
const SHOWN_IMAGES = `return [...document.querySelectorAll('.tiptap-content img.tiptap-image')]
  .map((img) => img.complete ? { width: img.naturalWidth, height: img.naturalHeight } : null);`;

describe(
  "a clipboard image pasted on the Wayland backend",
  {
    skip: skipUnless(["sway", "waybar", "grim", "swaymsg", "wl-copy", "wl-paste", "convert", DRIVER]),
  },
  () => {
    let sway;
    let session;
    let notebook;
    let png;

    before(async () => {
      sway = await startSway({ keyboard: true });
      notebook = join(sway.dir, "home/notebook");
      mkdirSync(notebook);
      if (sway.user) chownSync(notebook, sway.user.uid, sway.user.gid);
      // Noise does not compress: a 2000x2000 PNG of it is about 12 MB, many
      // times what one read of a pipe carries.
      png = join(sway.dir, "noise.png");
      execFileSync("convert", ["-size", "2000x2000", "xc:", "+noise", "Random", "-depth", "8", png]);

      const bare = await sway.screenshot();
      session = await sway.startKelpaWithDriver();
      const icon = await sway.trayIcon(bare);
      await waitFor(() => session.execute("return Boolean(document.querySelector('.app-shell'))"), {
        ms: 30000,
        what: "the page to render",
      });
      // The notebook is chosen in the settings; the page starts from them on
      // its next load, as on the next launch.
      await session.execute(`localStorage.setItem(${JSON.stringify(SETTINGS_KEY)}, arguments[0]);`, [
        JSON.stringify({ notebookPath: notebook }),
      ]);
      await session.execute("window.__replaced = true; setTimeout(() => location.reload(), 0);");
      await waitFor(
        () =>
          session
            .execute("return !window.__replaced && document.readyState === 'complete' && Boolean(document.querySelector('.app-shell'));")
            .catch(() => false),
        { ms: 30000, what: "the page to reload with the notebook" },
      );

      const point = center(icon);
      await sway.click(point.x, point.y);
      await waitFor(
        () =>
          session.execute(`const host = document.querySelector('.tiptap-editor-host');
            const content = document.querySelector('.tiptap-content');
            return Boolean(host && content && !host.classList.contains('is-loading') && content.isContentEditable
              && document.hasFocus() && content.contains(document.activeElement));`),
        { ms: 20000, what: "today's note open with the caret in it" },
      );
    });

    after(async () => {
      await sway?.stop();
    });

    test("a 2000x2000 PNG copied with wl-copy and pasted twice with Ctrl+V is stored whole both times beside the note, which links both", async () => {
      const original = readFileSync(png);
      const clipboard = sway.start("wl-copy", ["--foreground", "--type", "image/png"], {}, { input: true });
      createReadStream(png).pipe(clipboard.child.stdin);
      await waitFor(async () => (await sway.tool("wl-paste", ["--list-types"]).catch(() => "")).split("\n").includes("image/png"), {
        what: `the image on the clipboard (${clipboard.output.err})`,
      });

      const daily = join(notebook, "daily");
      const pasted = () => {
        const folder = existsSync(daily) ? readdirSync(daily).find((name) => name.endsWith(".assets")) : undefined;
        // Hidden names are images still being written, renamed when whole.
        return folder ? { folder, names: readdirSync(join(daily, folder)).filter((name) => !name.startsWith(".")).sort() } : { folder, names: [] };
      };
      const errorLine = () => session.execute("const e = document.querySelector('.inline-message.error'); return e ? e.textContent : null;");
      for (const count of [1, 2]) {
        await sway.press("ctrl+v");
        await waitFor(async () => pasted().names.length === count, {
          ms: 30000,
          what: `pasted image ${count} on disk`,
          state: async () => ({ ...pasted(), errorLine: await errorLine() }),
        });
      }

      const { folder, names } = pasted();
      const stem = folder.slice(0, -".assets".length);
      assert.equal(names.length, 2);
      // The note links an image once it has been stored: only then is the
      // file on disk whole.
      const note = join(daily, `${stem}.md`);
      await waitFor(
        () => existsSync(note) && names.every((name) => readFileSync(note, "utf8").includes(`](./${folder}/${name})`)),
        { what: `both links in ${note}`, state: () => (existsSync(note) ? readFileSync(note, "utf8") : null) },
      );
      for (const name of names) {
        assert.match(name, /^pasted-\d+\.png$/);
        const stored = readFileSync(join(daily, folder, name));
        assert.ok(stored.equals(original), `${name}: ${stored.length} bytes stored of ${original.length}`);
      }
      const shown = await waitFor(
        async () => {
          const images = await session.execute(SHOWN_IMAGES);
          return images.length === 2 && images.every(Boolean) ? images : null;
        },
        { ms: 20000, what: "both images drawn in the note" },
      );
      assert.deepEqual(shown, [
        { width: 2000, height: 2000 },
        { width: 2000, height: 2000 },
      ]);
      assert.equal(await errorLine(), null);
    });

    test("the settings tell the truth about the shortcut: sway offers no shortcut service, so they give the bindsym line", async () => {
      // A synthetic click is enough here: what is checked is the line.
      await session.execute(`document.querySelector('button[aria-label="Open settings"]').click();`);
      let line = null;
      await waitFor(
        async () => {
          line = await session.execute(`const e = document.querySelector('section[aria-label="Shortcut"] .field-status');
            return e ? e.textContent : null;`);
          return Boolean(line && line.includes('"bindsym <keys> exec kelpa --toggle"'));
        },
        { ms: 20000, what: "the shortcut's status line to give sway's binding", state: () => line },
      );
      assert.ok(!line.startsWith("Active"), line);
    });

    test("the folder dialog opens over the layer panel with the keyboard, and Return chooses the folder it starts in", async () => {
      await session.execute(
        `window.__dialog = { state: 'open' };
         window.__kelpa.openFolderDialog(arguments[0]).then(
           (value) => { window.__dialog = { state: 'done', value }; },
           (failure) => { window.__dialog = { state: 'failed', message: failure.message }; });`,
        [{ title: "Choose your notebook", defaultPath: notebook }],
      );
      // The dialog is an ordinary toplevel, so it is in sway's tree; the
      // panel has let the keyboard go to it.
      const dialog = await waitFor(
        async () => {
          const find = (node) => (node.name === "Choose your notebook" ? node : [...(node.nodes ?? []), ...(node.floating_nodes ?? [])].map(find).find(Boolean));
          const found = find(JSON.parse(await sway.swaymsg("-t", "get_tree")));
          return found?.focused ? found : null;
        },
        { ms: 20000, what: "the folder dialog with the focus" },
      );
      assert.ok(dialog.rect.width > 0 && dialog.rect.height > 0, JSON.stringify(dialog.rect));
      await sway.press("Return");
      const answer = await waitFor(
        async () => {
          const state = await session.execute("return window.__dialog;");
          return state.state !== "open" ? state : null;
        },
        { what: "the dialog's answer" },
      );
      assert.deepEqual(answer, { state: "done", value: notebook });
    });
  },
);
