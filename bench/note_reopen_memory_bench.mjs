// Opening and closing the same 100 KB note many times, through the library
// as a user does (the library, its filter, the note's row; back to the
// library), on the real page in the real web view: the memory the web
// process holds (anonymous and shared pages, proportional) after the first
// opening, and after the last. Target: the growth stays within 10 MiB over
// 100 openings.
//
// Baseline, in the same run and the same web process: the same number of
// visits to the library, filtered the same way, without opening the note.
// Each figure is taken on the filtered library (the note closed) once the
// page is idle and its script heap has been collected: the engine runs with
// full collections only, the page makes garbage so that one runs, then
// waits for the allocator to hand pages back; what is left is what the page
// still holds. The readings after each 25 openings show whether the growth
// stops or only slows.
//
// Run: node bench/note_reopen_memory_bench.mjs (needs build/ with page-host).
// OPENINGS and NOTE_BYTES change the size of the run.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { makeHome, openPage } from "../e2e/lib/page_host.mjs";
import { startXvfb } from "../e2e/lib/xvfb.mjs";
import { sleep, waitFor } from "../e2e/lib/wait.mjs";
import { EDITOR_READY, NOTE_WHOLE, endRunAfter, localDateKey } from "./lib/page_timing.mjs";
import { memoryOf, nameOf } from "./lib/process_memory.mjs";
import { descendantsOf } from "../e2e/lib/processes.mjs";
import { sampleNote } from "../ui/browser/sampleNote.mjs";

const OPENINGS = Number(process.env.OPENINGS ?? 100);
const NOTE_BYTES = Number(process.env.NOTE_BYTES ?? 100_000);
const TARGET_MIB = 10;
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 1_800_000);
endRunAfter("note reopen memory bench", LIMIT_MS);

// The library on screen, its filter set to `query` (as typed: the input's
// own value setter, then an input event, which is what React listens to),
// and the rows it shows.
const SHOW_LIBRARY = `
  const [query] = args;
  const start = performance.now();
  const button = document.querySelector('[aria-label="Back to notes"]') ?? document.querySelector('[aria-label="Notes"]');
  button.click();
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  let field;
  while (!(field = document.getElementById("library-search"))) {
    await frame();
    if (performance.now() - start > 60000) throw new Error("the library never showed");
  }
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setValue.call(field, query);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  for (;;) {
    await frame();
    const titles = [...document.querySelectorAll(".lib-tree .lib-note-title")].map((e) => e.textContent.trim());
    if (titles.length === 1) return titles;
    if (performance.now() - start > 60000) throw new Error("the filter never narrowed the tree: " + titles.join(", "));
  }
`;

// The filtered note's row clicked, and the note shown whole, editable, with
// the caret in it.
const OPEN_ROW = `
  const start = performance.now();
  document.querySelector(".lib-tree .lib-note-title").click();
  for (;;) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
    if (${EDITOR_READY} && ${NOTE_WHOLE} && document.querySelector(".tiptap-content").childElementCount > 1) return true;
    if (performance.now() - start > 120000) throw new Error("the note never opened");
  }
`;

// The page's own garbage collected: short-lived objects, nothing kept, so
// that the collector runs; then the page idles so that the allocator hands
// freed pages back.
const SETTLE = `
  for (let round = 0; round < 4; round++) {
    let junk = [];
    for (let i = 0; i < 200000; i++) junk.push({ i });
    junk = null;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return true;
`;

function webProcessOf(pid) {
  // The sandbox's launcher (bwrap) names the web process in its command
  // line too: the web process is the one that holds the page.
  const [web] = descendantsOf(pid)
    .filter((id) => nameOf(id) === "WebKitWebProcess")
    .sort((a, b) => (memoryOf(b)?.pss ?? 0) - (memoryOf(a)?.pss ?? 0));
  if (!web) throw new Error("no web process under page-host");
  return web;
}

async function settledMemory(session, web) {
  await session.evaluate(SETTLE);
  // The collector's timers and the allocator's scavenger run within seconds
  // of the last allocation; the smallest of a few readings is what stays.
  let least = Infinity;
  for (let i = 0; i < 6; i++) {
    await sleep(2000);
    least = Math.min(least, memoryOf(web).held);
  }
  return least;
}

const mib = (value) => `${value.toFixed(1)} MiB`;

// Every collection of the web process's script engine is a full one, so
// that what the page let go is collected when the page makes garbage (see
// SETTLE), not at whatever later moment the engine's generations reach it.
// What the page still holds stays held either way.
process.env.JSC_useGenerationalGC = "false";
const desktop = await startXvfb();
const home = makeHome("kelpa-bench-");
let view;
try {
  const notebook = join(home.home, "notebook");
  mkdirSync(join(notebook, "daily"), { recursive: true });
  mkdirSync(join(notebook, "notes", "projects"), { recursive: true });
  writeFileSync(join(notebook, "daily", `${localDateKey()}.md`), "");
  writeFileSync(join(notebook, "notes", "projects", "field-journal.md"), sampleNote(NOTE_BYTES));
  // A library around it, so that the filter has something to narrow.
  for (let i = 0; i < 40; i++) writeFileSync(join(notebook, "notes", `note-${i}.md`), `# Note ${i}\n\nA line of note ${i}.\n`);

  view = await openPage({ desktop, home });
  const { session } = view;
  await session.setTimeouts({ script: 600_000 });
  await session.execute(
    "localStorage.setItem('kelpa.settings.v1', arguments[0]); window.__replaced = true; setTimeout(() => location.reload(), 0);",
    [JSON.stringify({ notebookPath: notebook, carryTasksToToday: false })],
  );
  await waitFor(() => session.execute(`return !window.__replaced && ${EDITOR_READY};`).catch(() => false), {
    ms: 600_000,
    what: "the editor to show today's note",
  });
  const web = webProcessOf(view.pid);

  const visit = async (open) => {
    await session.evaluate(SHOW_LIBRARY, ["field journal"]);
    if (open) await session.evaluate(OPEN_ROW);
  };

  // Warm-up: the library and the note once each, so that what a first
  // visit builds once (the page's code, the library's listing) is not
  // counted. Every reading is taken on the filtered library, the note closed.
  await visit(true);
  await visit(false);
  const baseStart = await settledMemory(session, web);
  for (let i = 0; i < OPENINGS; i++) await visit(false);
  const baseEnd = await settledMemory(session, web);

  const start = baseEnd;
  let end = start;
  const readings = [];
  for (let i = 1; i <= OPENINGS; i++) {
    await visit(true);
    if (i % 25 === 0 || i === OPENINGS) {
      await visit(false);
      end = await settledMemory(session, web);
      readings.push(`${i}: ${mib(end)}`);
    }
  }
  const growth = end - start;
  const baseGrowth = baseEnd - baseStart;
  console.log(
    `webkitgtk: web process memory held (anon+shmem) over ${OPENINGS} openings of a ${NOTE_BYTES / 1000} KB note through the library: ` +
      `start ${mib(start)}, end ${mib(end)}, growth ${mib(growth)} = ${((growth * 1024) / OPENINGS).toFixed(0)} KiB per opening ` +
      `(after ${readings.join(", ")}) ` +
      `vs ${OPENINGS} library visits without opening it: growth ${mib(baseGrowth)} ` +
      `(target: growth <= ${TARGET_MIB} MiB, ${growth <= TARGET_MIB ? "within" : "ABOVE"})`,
  );
} finally {
  await view?.close();
  home.remove();
  await desktop.stop();
}
