#!/usr/bin/env node
// One search keystroke in the library sidebar, from the key event to the
// frame painted with the filtered tree, with 10,000 notes in 500 folders.
// Runs in headless Chromium on a page built with Vite, and prints the median
// beside a baseline measured in the same run: the same keystrokes into a
// plain input with no tree, which costs only the engine's own input-to-frame
// path.
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const ui = join(here, "..", "ui");
const modules = join(ui, "node_modules");
const fromUi = (path) => import(pathToFileURL(join(modules, path)).href);

const CHROMIUM = process.env.CHROMIUM_PATH || "/usr/bin/chromium";
const QUERIES = ["meeting", "plan 4", "area-7", "budget review", "garden-3", "zq"];

async function buildPage(outDir) {
  const { build } = await fromUi("vite/dist/node/index.js");
  const react = (await fromUi("@vitejs/plugin-react/dist/index.js")).default;
  await build({
    root: join(here, "library-search-page"),
    configFile: false,
    logLevel: "error",
    plugins: [react()],
    resolve: {
      // The page sits outside ui/, so point bare imports at ui's packages.
      alias: [
        { find: /^react-dom(\/.*)?$/, replacement: join(modules, "react-dom") + "$1" },
        { find: /^react(\/.*)?$/, replacement: join(modules, "react") + "$1" },
      ],
    },
    build: { outDir, emptyOutDir: true, minify: true },
  });
}

function serve(root) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(root, path === "/" ? "index.html" : path);
    if (!file.startsWith(root) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

async function typeAndErase(page, selector, kind, text) {
  const keys = [...text, ...Array.from(text, () => "Backspace")];
  for (const key of keys) {
    const before = await page.evaluate((k) => window.benchSamples[k].length, kind);
    await page.press(selector, key);
    await page.waitForFunction(([k, n]) => window.benchSamples[k].length > n, [kind, before]);
  }
}

async function main() {
  const outDir = mkdtempSync(join(tmpdir(), "kelpa-library-bench-"));
  let server;
  let browser;
  try {
    await buildPage(outDir);
    server = await serve(outDir);
    const { chromium } = await fromUi("playwright-core/index.mjs");
    browser = await chromium.launch({
      executablePath: CHROMIUM,
      headless: true,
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
    const page = await browser.newPage({ viewport: { width: 700, height: 600 } });
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(error));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.benchReady === true);

    // Warm the engine and the page's code paths before measuring.
    await typeAndErase(page, "#baseline-input", "baseline", "warm");
    await typeAndErase(page, "#library-search", "tree", "warm");
    await page.evaluate(() => {
      window.benchSamples.tree.length = 0;
      window.benchSamples.baseline.length = 0;
    });

    for (const query of QUERIES) {
      await typeAndErase(page, "#baseline-input", "baseline", query);
      await typeAndErase(page, "#library-search", "tree", query);
    }
    if (pageErrors.length > 0) throw pageErrors[0];

    const drawnRows = await page.evaluate(() => document.querySelectorAll(".lib-note-row, .lib-folder-row").length);
    const { tree, baseline } = await page.evaluate(() => window.benchSamples);
    const treeMedian = median(tree);
    const baselineMedian = median(baseline);
    console.log(
      `library search (10,000 notes, 500 folders), keystroke to painted tree, median of ${tree.length}: ` +
        `${treeMedian.toFixed(1)} ms (p90 ${percentile(tree, 90).toFixed(1)} ms; target 16 ms); ` +
        `baseline plain input ${baselineMedian.toFixed(1)} ms (p90 ${percentile(baseline, 90).toFixed(1)} ms); ` +
        `ratio ${(treeMedian / baselineMedian).toFixed(2)}; rows drawn ${drawnRows}`,
    );
  } finally {
    await browser?.close();
    server?.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
