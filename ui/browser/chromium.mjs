// Debian's Chromium, headless, a static server for a built page, and the one
// way the browser tests and benchmarks open a page of this folder: shared by
// the page's browser tests, the benchmarks and the screenshot script.
import { createServer } from "node:http";
import { mkdtempSync, rmSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

// Serves the files under `root` on a free loopback port; "/" is `indexFile`.
// Nothing outside `root` is ever served.
export function serveFolder(root, indexFile = "index.html") {
  const base = resolve(root);
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://page").pathname));
    const file = join(base, path === sep || path === "/" ? indexFile : path);
    if (!file.startsWith(base + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((ready) => server.listen(0, "127.0.0.1", () => ready(server)));
}

// The flags keep Chromium off this machine's closed network: without them it
// keeps trying to reach update and sync services.
export function launchHeadlessChromium() {
  return chromium.launch({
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
}

const PAGES = fileURLToPath(new URL(".", import.meta.url));

// Builds one of this folder's pages (`html`, e.g. "editorHarness.html") with
// Vite into a fresh folder, serves it, opens it in headless Chromium and waits
// until `isReady` holds in the page. Page errors are collected in
// `pageErrors`; `close` stops everything and removes the build.
export async function openBuiltPage(html, { isReady, minify = true, contextOptions = {}, query = "" }) {
  // Vite is loaded here, not at the top, so the screenshot script can use the
  // launcher without the page's build tools.
  const [{ build }, { default: react }] = await Promise.all([import("vite"), import("@vitejs/plugin-react")]);
  const outDir = mkdtempSync(join(tmpdir(), "kelpa-browser-page-"));
  let server;
  let browser;
  const close = async () => {
    await browser?.close();
    if (server) await new Promise((done) => server.close(done));
    rmSync(outDir, { recursive: true, force: true });
  };
  try {
    await build({
      root: PAGES,
      configFile: false,
      logLevel: "error",
      plugins: [react()],
      base: "./",
      build: { outDir, emptyOutDir: true, minify, rollupOptions: { input: join(PAGES, html) } },
    });
    server = await serveFolder(outDir, html);
    browser = await launchHeadlessChromium();
    const context = await browser.newContext(contextOptions);
    const page = await context.newPage();
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(error));
    await page.goto(`http://127.0.0.1:${server.address().port}/${html}${query ? `?${query}` : ""}`);
    await page.waitForFunction(isReady);
    return { page, pageErrors, close };
  } catch (error) {
    await close();
    throw error;
  }
}
