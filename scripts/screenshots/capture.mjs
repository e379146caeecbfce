// Photographs the built page in Debian's Chromium at the panel's size, light
// and dark, with a sample notebook behind a stand-in bridge.
// Usage: node capture.mjs DIST_DIR OUT_DIR
import { createServer } from "node:http";
import { readFile, mkdir } from "node:fs/promises";
import { extname, join, normalize, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "../../ui/package.json"));
const { chromium } = require("playwright-core");

const [distDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
const PANEL = { width: 412, height: 560 };
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".png": "image/png" };

function serve(root) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(root, path === "/" ? "index.html" : path);
    if (!file.startsWith(root)) return response.writeHead(403).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((ready) => server.listen(0, "127.0.0.1", () => ready(server)));
}

// Each scene starts from a fresh page and brings it to what is photographed.
const SCENES = [
  ["onboarding", { onboarding: true }, async (page) => page.waitForSelector(".onboarding-state")],
  ["daily", {}, async (page) => page.waitForSelector(".tiptap-content")],
  [
    "library",
    {},
    async (page) => {
      await page.waitForSelector(".tiptap-content");
      await page.getByRole("button", { name: "Notes", exact: true }).click();
      await page.waitForSelector(".lib-note-row");
      await page.locator(".lib-note-row").nth(1).hover();
    },
  ],
  [
    "library-note",
    {},
    async (page) => {
      await page.getByRole("button", { name: "Notes", exact: true }).click();
      await page.locator(".lib-note-item").first().click();
      await page.waitForSelector(".tiptap-content");
    },
  ],
  [
    "settings",
    {},
    async (page) => {
      await page.getByRole("button", { name: "Open settings" }).click();
      await page.waitForSelector(".settings-view");
      await page.waitForSelector(".field-status");
    },
  ],
  [
    "settings-open",
    {},
    async (page) => {
      await page.getByRole("button", { name: "Open settings" }).click();
      await page.locator(".settings-subsection-trigger").first().click();
      await page.locator(".shortcut-record-button").click();
      await page.locator(".settings-subsection").first().evaluate((el) => el.scrollIntoView());
    },
  ],
  [
    "composer",
    {},
    async (page) => {
      await page.getByRole("button", { name: "Notes", exact: true }).click();
      await page.locator(".lib-action-button").first().click();
      await page.locator("#new-item-name").fill("Trip to Lisbon");
    },
  ],
  [
    "delete-dialog",
    {},
    async (page) => {
      await page.getByRole("button", { name: "Notes", exact: true }).click();
      await page.locator(".lib-note-delete").first().click();
      await page.waitForSelector(".composer-modal-delete");
    },
  ],
];

const server = await serve(distDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const fakeNotebook = await readFile(join(here, "fakeNotebook.js"), "utf8");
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

await mkdir(outDir, { recursive: true });
const failures = [];
for (const theme of ["light", "dark"]) {
  for (const [name, config, arrange] of SCENES) {
    const context = await browser.newContext({ viewport: PANEL, deviceScaleFactor: 2, colorScheme: theme });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.addInitScript(`window.__kelpaScreenshotConfig = ${JSON.stringify({ ...config, theme })};\n${fakeNotebook}`);
    const file = join(outDir, `${name}-${theme}.png`);
    try {
      await page.goto(url);
      await arrange(page);
      // Let hover fades and transitions settle before the picture.
      await page.waitForTimeout(250);
      await page.screenshot({ path: file });
      console.log(`wrote ${file}${errors.length ? ` (page errors: ${errors.join("; ")})` : ""}`);
    } catch (error) {
      failures.push(`${name}-${theme}: ${error.message.split("\n")[0]}`);
      await page.screenshot({ path: file }).catch(() => {});
    }
    await context.close();
  }
}
await browser.close();
server.close();
if (failures.length) {
  console.error(`screenshots that could not be arranged:\n  ${failures.join("\n  ")}`);
  process.exit(1);
}
