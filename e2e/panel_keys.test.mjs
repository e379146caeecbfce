// The page's part in the panel's life, in the real kelpa: a real Escape key
// steps back through the page and then hides the panel, and every showing of
// the panel lands on today's note.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { KELPA, startDesktop, waitFor } from "./lib/desktop.mjs";
import { dateKey, dayHeading } from "./lib/journey.mjs";
import { Session, startDriver } from "./lib/webdriver.mjs";

const TODAY_KEY = dateKey();
const TODAY_HEADING = dayHeading(TODAY_KEY);

describe("Escape and showing the panel, with a real keyboard and tray", () => {
  let desktop;
  let driver;
  let page;
  const headerTitle = () =>
    page.evaluate("const t = document.querySelector('.panel-header .header-title'); return t ? t.textContent : null;");
  const waitForTitle = (title) =>
    waitFor(async () => (await headerTitle()) === title, { what: `the title ${title}` });
  const click = (selector) =>
    waitFor(
      () =>
        page.evaluate("const e = document.querySelector(args[0]); if (!e) return false; e.click(); return true;", [selector]),
      { what: selector },
    );
  const pressKey = (keys) => desktop.x("xdotool", "key", "--clearmodifiers", keys);

  async function showPanel() {
    await desktop.clickTray();
    await desktop.waitForPanelShownAndFocused();
  }

  before(async () => {
    desktop = await startDesktop({ trayAt: "center" });
    const notebook = join(desktop.env.HOME, "Notebook");
    await mkdir(join(notebook, "daily"), { recursive: true });
    await mkdir(join(notebook, "notes"), { recursive: true });
    await writeFile(join(notebook, "daily", `${TODAY_KEY}.md`), "today's text\n");
    await writeFile(join(notebook, "notes", "plan.md"), "the plan\n");

    driver = await startDriver(desktop.env);
    page = await Session.create(driver, KELPA, ["--automation", "--background"]);
    await page.setTimeouts({ script: 20000 });
    await desktop.trayIcon();
    await waitFor(() => page.evaluate("return !!document.querySelector('.app-shell');"), { what: "the page" });
    // The old document is marked, so the wait below can only end on the new one.
    await page.evaluate("window.__beforeReload = true; localStorage.setItem('kelpa.settings.v1', args[0]); location.reload();", [
      JSON.stringify({ notebookPath: notebook }),
    ]).catch(() => {});
    await waitFor(
      () => page.evaluate("return !window.__beforeReload && !!document.querySelector('.tiptap-content');").catch(() => false),
      { what: "today's note" },
    );
  });

  after(async () => {
    await page?.delete();
    await driver?.stop();
    await desktop?.stop();
  });

  test("Escape leaves settings first, then hides the panel; with Shift it does nothing", async () => {
    await showPanel();
    await waitForTitle(TODAY_HEADING);
    await click('button[aria-label="Open settings"]');
    await waitForTitle("Settings");

    await pressKey("shift+Escape");
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await headerTitle(), "Settings");
    assert.equal(await desktop.isPanelShown(), true);

    await pressKey("Escape");
    await waitForTitle(TODAY_HEADING);
    assert.equal(await desktop.isPanelShown(), true);

    await pressKey("Escape");
    await desktop.waitForPanelHidden();
  });

  test("showing the panel from a library note lands on today's note", async () => {
    await showPanel();
    await click('button[aria-label="Notes"]');
    const noteTitle = await waitFor(
      () => page.evaluate("const t = document.querySelector('.lib-note-title'); return t ? t.textContent : null;"),
      { what: "the library note" },
    );
    await click(".lib-note-item");
    await waitForTitle(noteTitle);
    assert.match(await page.evaluate("return document.querySelector('.tiptap-content').textContent;"), /the plan/);

    await desktop.clickTray();
    await desktop.waitForPanelHidden();
    await showPanel();
    await waitForTitle(TODAY_HEADING);
    assert.match(await page.evaluate("return document.querySelector('.tiptap-content').textContent;"), /today's text/);

    // The history was emptied, so the first Escape hides the panel.
    await pressKey("Escape");
    await desktop.waitForPanelHidden();
  });
});
