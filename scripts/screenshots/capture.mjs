// Photographs the built page in Debian's Chromium at the panel's size, light
// and dark, with the sample notebook behind a stand-in bridge.
// Usage: node capture.mjs DIST_DIR OUT_DIR
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve, dirname, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";
import { runScenes } from "./runScenes.mjs";
import { DAILY_TEXT, FOLDERS, NOTES, SYSTEM_FONTS, settingsFor } from "./sampleNotebook.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "../../ui/package.json"));
const { chromium } = require("playwright-core");

const [distDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
const PANEL = { width: 412, height: 560 };
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml" };

function serve(root) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://page").pathname));
    const file = join(root, path === sep ? "index.html" : path);
    if (!file.startsWith(root + sep)) return response.writeHead(403).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((ready) => server.listen(0, "127.0.0.1", () => ready(server)));
}

const server = await serve(distDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const fakeBridge = await readFile(join(here, "fakeBridge.js"), "utf8");
const sample = { dailyText: DAILY_TEXT, folders: FOLDERS, notes: NOTES, systemFonts: SYSTEM_FONTS };
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  args: [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
  ],
});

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
