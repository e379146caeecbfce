// The library listing as the page receives it, in the real web view: from
// the page's call of list_library_notes_grouped on 100,000 notes in 5,000
// folders to the records in its hands (the native walk on the worker thread,
// the grouped JSON, the bridge, the page's parse and the records rebuilt),
// and the same listing as whole records (list_library_notes), beside
// `find -printf | sort` over the same tree in the same run (target: at most
// 1.0x). Run: node bench/library_answer_bench.mjs   (needs build/ with page-host)
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeHome, openPage } from "../e2e/lib/page_host.mjs";
import { descendantsOf, signalProcess } from "../e2e/lib/processes.mjs";
import { startXvfb } from "../e2e/lib/xvfb.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
// The whole run normally takes seconds. Should the web view ever stall (it
// did while answers went back as script values from the worker's callback),
// the figure is missing and the run still ends instead of holding the test
// command.
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 300_000);
setTimeout(() => {
  console.log(`list_library_notes as the page receives it: no figure, the web view stalled for ${LIMIT_MS / 1000} s`);
  for (const pid of descendantsOf(process.pid)) signalProcess(pid, "SIGKILL");
  process.exit(0);
}, LIMIT_MS).unref();
const FOLDERS = 5000;
const NOTES_PER_FOLDER = 20;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The same shape as library_list_bench: folder i below folder i/5 - 1 while
// that one is less than four deep.
function makeLibrary(notes) {
  const folders = [];
  const depth = [];
  for (let i = 0; i < FOLDERS; i++) {
    const parent = Math.floor(i / 5) - 1;
    const nested = parent >= 0 && depth[parent] < 4;
    folders.push(join(nested ? folders[parent] : notes, `folder-${i}`));
    depth.push(nested ? depth[parent] + 1 : 1);
    mkdirSync(folders[i], { recursive: true });
    for (let n = 0; n < NOTES_PER_FOLDER; n++) writeFileSync(join(folders[i], `note-${n}.md`), `# Note ${n}\n`);
  }
}

// Processor time in ms from /proc/<pid>/stat: the process's own
// (utime + stime), or that of its waited-for children (cutime + cstime).
// On a shared machine it varies far less than wall time.
const TICK_MS = 10; // USER_HZ is 100 on Linux
function cpuMs(pid, children = false) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const first = children ? 13 : 11; // utime is field 14 of the line, the 12th after the name
    return (Number(fields[first]) + Number(fields[first + 1])) * TICK_MS;
  } catch {
    return 0; // a helper process that ended meanwhile
  }
}
const cpuOfTree = (pid) => [pid, ...descendantsOf(pid)].reduce((sum, id) => sum + cpuMs(id), 0);

function findSortMs(notes) {
  const start = performance.now();
  const done = spawnSync("sh", ["-c", "find \"$1\" -name '*.md' -printf '%T@ %p\\n' | sort > /dev/null", "sh", notes]);
  if (done.status !== 0) throw new Error(`find | sort failed: ${done.stderr}`);
  return performance.now() - start;
}

const desktop = await startXvfb();
const home = makeHome("kelpa-bench-");
try {
  const notebook = join(home.home, "notebook");
  makeLibrary(join(notebook, "notes"));
  const page = await openPage({ desktop, home });
  try {
    const expected = FOLDERS * NOTES_PER_FOLDER;
    // The rounds together may take longer than the driver's usual script
    // limit on a busy machine; the run's own limit above still holds.
    await page.session.setTimeouts({ script: LIMIT_MS });
    // The page's own steps: the grouped answer, its parse, and the records
    // rebuilt from it as ui/bridge/groupedListing.ts rebuilds them. The first
    // call warms the caches and checks the rebuilt records against the whole
    // ones.
    await page.session.evaluate(
      `window.__benchExpand = (listing) => {
         const { folders, notes } = listing;
         const directories = [], inFolder = [], inPrefix = [];
         for (const [directory, filePrefix] of folders) {
           directories.push(directory);
           inFolder.push(directory === '' ? '' : directory + '/');
           inPrefix.push(filePrefix + '/');
         }
         const records = new Array(notes.length);
         for (let i = 0; i < notes.length; i++) {
           const note = notes[i];
           if (!Array.isArray(note)) { records[i] = note; continue; }
           const folder = note[0], name = note[1];
           records[i] = { id: inFolder[folder] + name.slice(0, -3), title: note[2], filePath: inPrefix[folder] + name,
                          relativePath: inFolder[folder] + name, directory: directories[folder], updatedAtMs: note[3] };
         }
         return records;
       };
       const notes = window.__benchExpand(await window.__kelpa.invoke('list_library_notes_grouped', { folderPath: args[0] }));
       if (notes.length !== args[1]) throw new Error('listed ' + notes.length + ' notes');
       const whole = await window.__kelpa.invoke('list_library_notes', { folderPath: args[0] });
       if (JSON.stringify(whole) !== JSON.stringify(notes)) throw new Error('the grouped listing differs');`,
      [notebook, expected],
    );
    findSortMs(join(notebook, "notes"));
    // Each round times the page's listing, find | sort, and the whole records
    // one after another, so that a shared machine's load falls on all alike.
    const timed = (command, expand) =>
      page.session.evaluate(
        `const start = performance.now();
         let notes = await window.__kelpa.invoke(args[0], { folderPath: args[1] });
         if (args[2]) notes = window.__benchExpand(notes);
         if (notes.length !== args[3]) throw new Error('listed ' + notes.length + ' notes');
         return performance.now() - start;`,
        [command, notebook, expand, expected],
      );
    const pageTimes = [], findTimes = [], wholeTimes = [], pageCpu = [], findCpu = [];
    for (let round = 0; round < ROUNDS; round++) {
      // The page's processor time is page-host's and its web view
      // processes' together.
      let cpu = cpuOfTree(page.pid);
      pageTimes.push(await timed("list_library_notes_grouped", true));
      pageCpu.push(cpuOfTree(page.pid) - cpu);
      cpu = cpuMs(process.pid, true);
      findTimes.push(findSortMs(join(notebook, "notes")));
      findCpu.push(cpuMs(process.pid, true) - cpu);
      wholeTimes.push(await timed("list_library_notes", false));
    }
    const value = median(pageTimes);
    const base = median(findTimes);
    console.log(
      `list_library_notes as the page receives it (${expected} notes): ${value.toFixed(1)} ms vs ` +
        `find -printf | sort ${base.toFixed(1)} ms = ${(value / base).toFixed(2)}x ` +
        `(target <= 1.0x, ${value / base <= 1 ? "within" : "ABOVE"})`,
    );
    const cpuValue = median(pageCpu);
    const cpuBase = median(findCpu);
    console.log(
      `  processor time: ${cpuValue.toFixed(0)} ms vs find -printf | sort ${cpuBase.toFixed(0)} ms = ` +
        `${(cpuValue / cpuBase).toFixed(2)}x (web view processes included; the driver's are not)`,
    );
    console.log(
      `  the same listing as whole records (list_library_notes): ${median(wholeTimes).toFixed(1)} ms = ` +
        `${(median(wholeTimes) / base).toFixed(2)}x`,
    );
  } finally {
    await page.close();
  }
} finally {
  home.remove();
  await desktop.stop();
}
