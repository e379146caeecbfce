// Serves the built harness on a free local port and opens it in Debian's
// Chromium, headless. Shared by the browser tests and the typing benchmark.
import { fileURLToPath } from "node:url";
import { launchHeadlessChromium, serveFolder } from "../browser-testing/chromium.mjs";

const DIST = fileURLToPath(new URL("./dist/", import.meta.url));

export async function openHarness() {
  const server = await serveFolder(DIST, "harness.html");
  const browser = await launchHeadlessChromium();
  const context = await browser.newContext({ permissions: ["clipboard-read", "clipboard-write"] });
  const page = await context.newPage();
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error));
  await page.goto(`http://127.0.0.1:${server.address().port}/harness.html`);
  await page.waitForFunction(() => Boolean(window.harness));
  return {
    page,
    pageErrors,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
