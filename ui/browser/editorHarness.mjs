// Opens the editor harness page (editorHarness.tsx) in Debian's Chromium,
// headless. Shared by the browser tests and the typing benchmark.
import { openBuiltPage } from "./chromium.mjs";

export function openHarness() {
  return openBuiltPage("editorHarness.html", { minify: process.env.HARNESS_MINIFY !== "0",
    isReady: () => Boolean(window.harness),
    contextOptions: { permissions: ["clipboard-read", "clipboard-write"] },
  });
}
