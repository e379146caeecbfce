// Opens the library test page (libraryPage.tsx) in Debian's Chromium,
// headless: the sidebar with a large generated library in a panel of the real
// size, with the real stylesheet. Shared by the browser tests and the search
// benchmark.
import { openBuiltPage } from "./chromium.mjs";

// `notes` and `areas` size the library (an area holds ten folders).
export function openLibraryPage({ minify = true, notes = 10_000, areas = 50 } = {}) {
  return openBuiltPage("libraryPage.html", {
    minify,
    query: `notes=${notes}&areas=${areas}`,
    isReady: () => window.benchReady === true,
    contextOptions: { viewport: { width: 700, height: 600 } },
  });
}
