// Photographs the built page in Debian's Chromium at the panel's size, light
// and dark, with the sample notebook behind a stand-in bridge.
// Usage: node capture.mjs DIST_DIR OUT_DIR
import { readFile } from "node:fs/promises";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { launchHeadlessChromium, serveFolder } from "../../ui/browser/chromium.mjs";
import { runScenes } from "./run_scenes.mjs";
import { DAILY_TEXT, FOLDERS, NOTES, SYSTEM_FONTS, settingsFor } from "./sample_notebook.mjs";

const here = dirname(fileURLToPath(import.meta.url));

const [distDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
const PANEL = { width: 412, height: 560 };

const server = await serveFolder(distDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const fakeBridge = await readFile(join(here, "fake_bridge.js"), "utf8");
const sample = { dailyText: DAILY_TEXT, folders: FOLDERS, notes: NOTES, systemFonts: SYSTEM_FONTS };
const browser = await launchHeadlessChromium();

const driver = {
  async open(scene, theme) {
    const context = await browser.newContext({ viewport: PANEL, deviceScaleFactor: 2, colorScheme: theme });
    const page = await context.newPage();
    const settings = settingsFor(scene.hasNotebook === false ? null : "set", theme);
    await page.addInitScript(`window.__kelpaScreenshot = ${JSON.stringify({ sample, settings })};\n${fakeBridge}`);
    await page.goto(url);
    return {
      wait: (selector) => page.waitForSelector(selector, { timeout: 5000 }),
      click: (selector) => page.locator(selector).first().click({ timeout: 5000 }),
      fill: (selector, text) => page.locator(selector).first().fill(text, { timeout: 5000 }),
      hover: (selector) => page.locator(selector).first().hover({ timeout: 5000 }),
      scroll: (selector) => page.locator(selector).first().scrollIntoViewIfNeeded({ timeout: 5000 }),
      screenshot: (path) => page.screenshot({ path }),
      close: () => context.close(),
    };
  },
};

const failures = await runScenes(driver, outDir);
await browser.close();
server.close();
if (failures.length) {
  console.error(`screenshots that could not be arranged:\n  ${failures.join("\n  ")}`);
  process.exit(1);
}
