// Builds the library test page with Vite, serves it on a free local port and
// opens it in Debian's Chromium, headless. The page mounts the sidebar with a
// large generated library in a panel of the real size, with the real
// stylesheet. Shared by the browser tests and the search benchmark.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchHeadlessChromium, serveFolder } from "../../browser-testing/chromium.mjs";
import { build } from "vite";
import react from "@vitejs/plugin-react";

const PAGE_ROOT = fileURLToPath(new URL(".", import.meta.url));

export async function openLibraryPage({ minify = true } = {}) {
  const outDir = mkdtempSync(join(tmpdir(), "kelpa-library-page-"));
  let server;
  let browser;
  try {
    await build({
      root: PAGE_ROOT,
      configFile: false,
      logLevel: "error",
      plugins: [react()],
      build: { outDir, emptyOutDir: true, minify },
    });
    server = await serveFolder(outDir);
    browser = await launchHeadlessChromium();
    const page = await browser.newPage({ viewport: { width: 700, height: 600 } });
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(error));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.benchReady === true);
    return {
      page,
      pageErrors,
      async close() {
        await browser.close();
        server.close();
        rmSync(outDir, { recursive: true, force: true });
      },
    };
  } catch (error) {
    await browser?.close();
    server?.close();
    rmSync(outDir, { recursive: true, force: true });
    throw error;
  }
}
