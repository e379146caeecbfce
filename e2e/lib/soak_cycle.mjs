// One cycle of a user's day with kelpa living in the tray, for the soak
// journey and the soak benchmark: show the panel (a tray click or
// `kelpa --toggle`, in turn), add a line to today's note, look at the day
// before and come back, now and then add a line to a library note or search
// for an earlier line and open it, and hide the panel (Escape, or a click on
// another window). Meanwhile a sync tool writes the open note (a temporary
// file renamed over it) at a moment that moves from cycle to cycle,
// including just before the first key of a line, and between the Return
// that starts a line and its first letter.
//
// A ledger holds every line typed and every line the sync tool wrote, note
// by note. After each line the driver waits until the note on disk holds
// every line of its ledger, each once, the typed lines in the order typed
// and the synced ones in the order synced (the merge puts the other
// device's additions first when both add to the end, so the two streams may
// interleave either way), and no conflict copy was made: none of these
// additions touch the same words. A miss is a SoakFault that names the
// cycle, what happened just before, the note's text and any copy's.
import { spawn } from "node:child_process";
import { chownSync, readFileSync, readdirSync, renameSync, statSync, unlinkSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { performance } from "node:perf_hooks";

import { KELPA } from "./desktop.mjs";
import { asUser, dateKey, dayHeading, shiftDays, sleep, waitFor } from "./journey.mjs";

// The library notes the cycles write into, with the title the library shows.
export const LIBRARY = [
  { path: "notes/pantry.md", title: "Pantry", seed: "Pantry\n\nsynced seed-pantry from the phone\n" },
  { path: "notes/garden.md", title: "Garden", seed: "Garden\n\nsynced seed-garden from the phone\n" },
  { path: "notes/reading.md", title: "Reading", seed: "Reading\n\nsynced seed-reading from the phone\n" },
];

// When the sync tool writes the open note, relative to the user's line, in
// turn. The moment just before the first key comes three times in nine: it
// is the one where an addition and a keystroke are closest, and its offset
// moves each time.
export const MOMENTS = [
  "while-hidden",
  "before-first-key",
  "mid-line",
  "before-first-key",
  "after-return",
  "before-save",
  "before-first-key",
  "after-save",
  "on-the-day-before",
];

const CONFLICT_COPY = /-conflict-\d{8}-\d{6}.*\.md$/;

// A fault the soak found: a line missing, doubled, out of order, or a
// conflict copy where nothing collided.
export class SoakFault extends Error {
  constructor(message, details) {
    super(message);
    this.details = details;
  }
}

// A small seeded generator, so that a run's moments and offsets can be
// replayed from the seed it prints.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// "Tuesday, December 15, 2026": how a day's search result reads.
export function fullDate(key) {
  const [y, m, d] = key.split("-").map(Number);
  return new Date(y, m - 1, d).toLocaleDateString("en-US", { weekday: "long", month: "long", day: "numeric", year: "numeric" });
}

// Runs `kelpa ARGS` as the app's user in the journey's session; answers
// { code, signal, err }. Bounded, so that a command that never answers
// fails its cycle instead of holding it.
export function runKelpa(journey, args) {
  return new Promise((done, failed) => {
    const [command, ...prefix] = [...asUser(journey.user), KELPA];
    const child = spawn(command, [...prefix, ...args], { env: journey.env, stdio: ["ignore", "ignore", "pipe"] });
    let err = "";
    child.stderr.on("data", (chunk) => (err += chunk));
    const timer = setTimeout(() => child.kill("SIGKILL"), 30000);
    child.on("error", failed);
    child.on("close", (code, signal) => {
      clearTimeout(timer);
      done({ code, signal, err });
    });
  });
}

// Whether the editor shows a note that takes keys, with the caret in it and
// the keyboard on the page, under the header `title`, holding `marker`.
const NOTE_ON_SCREEN = `
  const [title, marker] = arguments;
  const host = document.querySelector('.tiptap-editor-host');
  const content = document.querySelector('.tiptap-content');
  return Boolean(document.querySelector('.header-title')?.textContent === title && host && content &&
    !host.classList.contains('is-loading') && content.isContentEditable &&
    document.hasFocus() && content.contains(document.activeElement) &&
    (marker === null || content.innerText.includes(marker)));`;

// Notes the wall-clock time of each key that reaches the page from now on.
const KEY_CLOCK = `
  window.__soakKeys = [];
  if (!window.__soakKeyClock) {
    window.__soakKeyClock = true;
    document.addEventListener('keydown', () => window.__soakKeys.push(performance.timeOrigin + performance.now()), true);
  }
  return true;`;

const SEARCH_HITS = `return [...document.querySelectorAll('.lib-text-hit-title')].map((e) => e.textContent.trim());`;

// Writes the notebook the cycles start from: today's and yesterday's notes
// and the library notes, each with a line a sync tool wrote.
export async function seedNotebook(journey) {
  const today = dateKey();
  await journey.write(`daily/${today}.md`, "synced seed-today from the phone\n");
  await journey.write(`daily/${shiftDays(today, -1)}.md`, "synced seed-yesterday from the phone\n");
  for (const note of LIBRARY) await journey.write(note.path, note.seed);
}

export class SoakDriver {
  // `journey` has started and shows the seeded notebook (see seedNotebook).
  // `strict`: a fault throws (the journey); otherwise it is kept in
  // `faults`, the line given up, and the cycles go on (the benchmark).
  // `settleMs`: how long a note may take to hold a line after its last key.
  constructor(journey, { seed = 1, strict = true, sync = true, typingDelay = 30, settleMs = 20000, log = () => {} } = {}) {
    this.journey = journey;
    this.settleMs = settleMs;
    this.sync = sync;
    this.strict = strict;
    this.typingDelay = typingDelay;
    this.log = log;
    this.seed = seed;
    this.random = generator(seed);
    this.faults = [];
    this.ledger = new Map();
    this.knownCopies = new Set();
    this.writes = 0;
    this.keyMoments = 0;
    this.keyLeads = [];
    this.other = null;
    this.today = dateKey();
    this.seededYesterday = shiftDays(this.today, -1);
    this.trail = [];
    const lines = (text) => text.split("\n").filter((line) => line.trim() !== "" && line.startsWith("synced "));
    this.entriesOf(this.todayPath()).push(...lines("synced seed-today from the phone\n").map((text) => ({ kind: "synced", text, cycle: -1 })));
    for (const note of LIBRARY) this.entriesOf(note.path).push(...lines(note.seed).map((text) => ({ kind: "synced", text, cycle: -1 })));
  }

  todayPath() {
    return `daily/${this.today}.md`;
  }

  entriesOf(rel) {
    if (!this.ledger.has(rel)) this.ledger.set(rel, []);
    return this.ledger.get(rel);
  }

  // What happened lately, for a fault's report.
  note(step) {
    this.trail.push(`${new Date().toISOString().slice(11, 23)} ${step}`);
    if (this.trail.length > 24) this.trail.shift();
    this.log(step);
  }

  // Another application's window, to click when the panel is to go away.
  async setUp() {
    this.other = await this.journey.desktop.openOtherWindow("soak-elsewhere");
    await this.hide("escape");
  }

  // ---- the sync tool -------------------------------------------------------

  // Writes a note as a sync tool does: the whole new text into a temporary
  // file beside it, renamed over it. Read and rename are a moment apart; a
  // save by kelpa inside that moment would be overwritten by the tool, not
  // lost by kelpa, so the tool reads again until the note held still.
  syncWrite(rel, change) {
    const { journey } = this;
    const target = journey.path(rel);
    // A day kelpa has not created yet (past midnight) is the tool's to create.
    const stamp = () => {
      try {
        return statSync(target, { bigint: true });
      } catch {
        return { mtimeNs: -1n, ino: -1n, size: -1n };
      }
    };
    for (;;) {
      const before = stamp();
      let text = "";
      try {
        text = readFileSync(target, "utf8");
      } catch (error) {
        if (error.code !== "ENOENT") throw error;
      }
      const next = change(text);
      if (next === null) return false;
      const temporary = join(dirname(target), `.~soak-sync-${++this.writes}.tmp`);
      writeFileSync(temporary, next);
      if (journey.user) chownSync(temporary, journey.user.uid, journey.user.gid);
      const now = stamp();
      if (now.mtimeNs === before.mtimeNs && now.ino === before.ino && now.size === before.size) {
        renameSync(temporary, target);
        return true;
      }
      unlinkSync(temporary);
    }
  }

  // The sync tool adds a paragraph at the end of `rel`, or changes one of its
  // own earlier lines, and answers the line as it wrote it. The changed line
  // is never one of the note's last two, next to where the user adds a line:
  // a change beside another is a collision a merge may rightly refuse.
  outsideWrite(rel, cycle, why) {
    if (!this.sync) return null;
    const entries = this.entriesOf(rel);
    const id = `s${String(this.writes + 1).padStart(4, "0")}`;
    if (this.random() < 0.35) {
      const pick = this.random();
      let edited = null;
      const done = this.syncWrite(rel, (current) => {
        const lines = current.split("\n");
        const filled = lines.map((line, at) => (line.trim() ? at : -1)).filter((at) => at >= 0);
        const limit = filled.length >= 2 ? filled[filled.length - 2] : 0;
        const editable = entries.filter((entry) => {
          const at = lines.findIndex((line) => line.trimEnd() === entry.text);
          return entry.kind === "synced" && !/ edited /.test(entry.text) && at >= 0 && at < limit;
        });
        if (!editable.length) return null;
        edited = editable[Math.floor(pick * editable.length)];
        const at = lines.findIndex((line) => line.trimEnd() === edited.text);
        lines[at] = `${edited.text} edited ${id}`;
        return lines.join("\n");
      });
      if (done) {
        const text = `${edited.text} edited ${id}`;
        this.note(`cycle ${cycle}: the sync tool changed "${edited.text}" to "${text}" in ${rel} (${why})`);
        edited.text = text;
        edited.cycle = cycle;
        return text;
      }
    }
    const text = `synced ${id} from the phone`;
    this.syncWrite(rel, (current) => {
      const end = current === "" || current.endsWith("\n\n") ? "" : current.endsWith("\n") ? "\n" : "\n\n";
      return `${current}${end}${text}\n`;
    });
    entries.push({ kind: "synced", text, cycle });
    this.note(`cycle ${cycle}: the sync tool appended "${text}" to ${rel} (${why})`);
    return text;
  }

  // ---- checks --------------------------------------------------------------

  // What is wrong with `rel` on disk against its ledger: missing or doubled
  // lines, and each stream's order.
  problemsOf(rel) {
    let text;
    try {
      text = readFileSync(this.journey.path(rel), "utf8");
    } catch (error) {
      return [`${rel} cannot be read: ${error.code}`];
    }
    // A space Markdown drops before a line break may stay at a line's end.
    const lines = text.split("\n").map((line) => line.trimEnd());
    const problems = [];
    const last = { typed: -1, synced: -1 };
    for (const entry of this.entriesOf(rel)) {
      const at = lines.indexOf(entry.text);
      if (at < 0) {
        problems.push(`missing ${entry.kind} line of cycle ${entry.cycle}: "${entry.text}"`);
        continue;
      }
      if (lines.indexOf(entry.text, at + 1) >= 0) problems.push(`doubled: "${entry.text}"`);
      if (at < last[entry.kind]) problems.push(`out of order: "${entry.text}"`);
      last[entry.kind] = Math.max(last[entry.kind], at);
    }
    return problems;
  }

  conflictCopies() {
    const found = [];
    const walk = (rel) => {
      let names;
      try {
        names = readdirSync(this.journey.path(rel), { withFileTypes: true });
      } catch {
        return;
      }
      for (const entry of names) {
        const child = rel === "." ? entry.name : `${rel}/${entry.name}`;
        if (entry.isDirectory()) walk(child);
        else if (CONFLICT_COPY.test(entry.name)) found.push(child);
      }
    };
    walk("daily");
    walk("notes");
    return found.filter((copy) => !this.knownCopies.has(copy));
  }

  // A fault, with the note's text and each new copy's: thrown, or kept and
  // given up (the lines it reports are taken out of the ledger, and the
  // copies are known from now on) so that the next cycles check afresh.
  async fault(cycle, rel, what) {
    await this.quiet(rel);
    const read = (path) => {
      try {
        return readFileSync(this.journey.path(path), "utf8");
      } catch (error) {
        return `(unreadable: ${error.code})`;
      }
    };
    const copies = this.conflictCopies();
    const errorLine = await this.journey.errorLine().catch(() => null);
    const settled = this.problemsOf(rel);
    const details = {
      cycle,
      note: rel,
      problems: what,
      settled,
      onDisk: read(rel),
      copies: Object.fromEntries(copies.map((copy) => [copy, read(copy)])),
      errorLine,
      lately: [...this.trail],
    };
    const message =
      `cycle ${cycle}: ${rel}: ${what.join("; ")}\n` +
      `  once written: ${settled.length ? settled.join("; ") : "every line in place"}\n` +
      `  on disk:\n${indent(details.onDisk)}\n` +
      copies.map((copy) => `  conflict copy ${copy}:\n${indent(details.copies[copy])}\n`).join("") +
      `  error line: ${errorLine === null ? "(none)" : JSON.stringify(errorLine)}\n` +
      `  lately:\n${details.lately.map((line) => `    ${line}`).join("\n")}`;
    const fault = new SoakFault(message, details);
    if (this.strict) throw fault;
    this.faults.push(fault);
    this.log(message);
    for (const copy of copies) this.knownCopies.add(copy);
    const entries = this.entriesOf(rel);
    const lines = read(rel).split("\n").map((line) => line.trimEnd());
    this.ledger.set(rel, entries.filter((entry) => lines.includes(entry.text)));
  }

  // Waits until `rel` has not been written for a second (the save after the
  // last key, or kelpa's answer to a conflict, has landed), for a fault's
  // report to show where things ended.
  async quiet(rel) {
    const stamp = () => {
      try {
        return statSync(this.journey.path(rel), { bigint: true }).mtimeNs;
      } catch {
        return null;
      }
    };
    let last = stamp();
    let since = performance.now();
    await waitFor(
      () => {
        const now = stamp();
        if (now !== last) {
          last = now;
          since = performance.now();
        }
        return performance.now() - since > 1000;
      },
      { ms: 10000, interval: 50, what: `${rel} to stay as it is` },
    ).catch(() => {});
  }

  // Waits until `rel` on disk holds its whole ledger (the save after the
  // last key, and any merge, may take a moment), or a conflict copy shows
  // up, or the wait runs out; the last two are faults.
  async settle(cycle, rel) {
    let problems = [];
    let copies = [];
    try {
      await waitFor(
        () => {
          copies = this.conflictCopies();
          if (copies.length) return true;
          problems = this.problemsOf(rel);
          return problems.length === 0;
        },
        { ms: this.settleMs, interval: 50, what: `${rel} to hold every line` },
      );
    } catch {
      // reported below
    }
    if (copies.length) {
      // The copy's note may be another than `rel`; both are reported.
      await this.fault(cycle, rel, [`conflict copy made: ${copies.join(", ")}`, ...this.problemsOf(rel)]);
    } else if (problems.length) {
      await this.fault(cycle, rel, problems);
    }
  }

  // Every note of the ledger, once more, at the end.
  async verifyAll(cycle = "end") {
    for (const rel of this.ledger.keys()) {
      const problems = this.problemsOf(rel);
      if (problems.length) await this.fault(cycle, rel, problems);
    }
    const copies = this.conflictCopies();
    if (copies.length) await this.fault(cycle, this.todayPath(), [`conflict copy made: ${copies.join(", ")}`]);
  }

  // ---- the user's steps ----------------------------------------------------

  // Polls the page until the note `title` is on screen with the caret, and
  // answers the milliseconds since `start`.
  async waitForNote(title, marker, start, what) {
    await waitFor(() => this.journey.js(NOTE_ON_SCREEN, title, marker), { ms: 20000, interval: 5, what });
    return performance.now() - start;
  }

  // How long xdotool takes from its start to the first key reaching the
  // page: the median of the last few lines'.
  keyLead() {
    const recent = this.keyLeads.slice(-5).sort((a, b) => a - b);
    return recent.length ? Math.round(recent[Math.floor(recent.length / 2)]) : 40;
  }

  lastLineOf(rel) {
    const entries = this.entriesOf(rel);
    return entries.length ? entries[entries.length - 1].text : null;
  }

  // Shows the panel with a tray click or `kelpa --toggle`; answers the time
  // from the request to today's note on screen with the caret, the panel
  // mapped and holding the keyboard.
  async show(method, cycle) {
    const { journey } = this;
    this.note(`cycle ${cycle}: show the panel (${method})`);
    let toggled = null;
    // The icon is found before the clock starts: finding it takes a few X
    // round trips that are the test's, not the user's.
    const icon = method === "toggle" ? null : await journey.desktop.trayIcon();
    const start = performance.now();
    if (icon) {
      const x = icon.x + Math.floor(icon.width / 2);
      const y = icon.y + Math.floor(icon.height / 2);
      await journey.x("xdotool", "mousemove", String(x), String(y), "click", "1");
    } else {
      toggled = runKelpa(journey, ["--toggle"]);
    }
    const ms = await this.waitForNote(dayHeading(this.today), this.lastLineOf(this.todayPath()), start, "today's note on screen after showing the panel");
    if (toggled) {
      const ran = await toggled;
      if (ran.code !== 0) throw new Error(`kelpa --toggle exited ${ran.code ?? ran.signal}: ${ran.err}`);
    }
    await journey.desktop.waitForPanelShownAndFocused(20000);
    return ms;
  }

  async hide(method) {
    const { journey } = this;
    if (method === "click-elsewhere") {
      // On the message, clear of the window's button (which would close it).
      const window = await journey.desktop.geometry(this.other.window);
      await journey.x("xdotool", "mousemove", String(window.x + 8), String(window.y + 8), "click", "1");
      await journey.desktop.waitForPanelHidden(20000);
    } else {
      await journey.hidePanelWithEscape();
    }
  }

  // Adds a line at the end of the open note `rel`, the sync tool writing it
  // at `moment` when given; answers when the note on disk holds the line.
  async typeLine(rel, line, cycle, moment = null) {
    const { journey } = this;
    await journey.key("ctrl+End");
    const keys = ["xdotool", "key", "--clearmodifiers", "Return", "type", "--delay", String(this.typingDelay), "--", line];
    const typeAll = () => journey.x(...keys);
    if (moment === "before-first-key") {
      // Spread over 0-100 ms by a low-discrepancy sequence, so that a short
      // run already covers the whole span.
      // Aimed over 0-100 ms by a low-discrepancy sequence, so that a short
      // run already covers the whole span. Starting xdotool takes tens of
      // milliseconds of its own (over a hundred on a busy machine), so it
      // is started that much ahead, as measured on the earlier lines: the
      // page notes when each key reaches it.
      const offset = Math.round(((++this.keyMoments * 0.6180339887) % 1) * 100);
      const lead = this.keyLead();
      await journey.js(KEY_CLOCK);
      const why = `aimed ${offset} ms before the first key of "${line}"`;
      let written;
      let started;
      let typing;
      if (offset >= lead) {
        written = wallClock();
        this.outsideWrite(rel, cycle, why);
        await sleep(offset - lead);
        started = wallClock();
        typing = typeAll();
      } else {
        started = wallClock();
        typing = typeAll();
        await sleep(lead - offset);
        written = wallClock();
        this.outsideWrite(rel, cycle, why);
      }
      await typing;
      const [enter, letter] = (await journey.js("return window.__soakKeys;")) ?? [];
      if (enter !== undefined) this.keyLeads.push(enter - started);
      const after = (time) => (time === undefined ? "?" : Math.round(time - written));
      this.note(`cycle ${cycle}: Return reached the page ${after(enter)} ms after the rename, the line's first letter ${after(letter)} ms after`);
    } else if (moment === "after-return") {
      // The user starts a line, and before the first letter the note
      // changes on screen.
      await journey.key("Return");
      const written = this.outsideWrite(rel, cycle, `after the Return that starts "${line}", before its first letter`);
      if (written) {
        await waitFor(async () => ((await journey.editorText()) ?? "").includes(written), {
          ms: 20000,
          what: `the sync tool's "${written}" on screen`,
        });
      }
      await journey.typeKeys(line, this.typingDelay);
    } else if (moment === "mid-line") {
      const typing = typeAll();
      const after = Math.round(this.random() * line.length * this.typingDelay);
      await sleep(after);
      this.outsideWrite(rel, cycle, `${after} ms into typing "${line}"`);
      await typing;
    } else if (moment === "before-save") {
      await typeAll();
      const after = Math.round(this.random() * 300);
      await sleep(after);
      this.outsideWrite(rel, cycle, `${after} ms after the last key of "${line}", before its save`);
    } else {
      await typeAll();
    }
    this.entriesOf(rel).push({ kind: "typed", text: line, cycle });
    this.note(`cycle ${cycle}: typed "${line}" into ${rel}`);
    await this.settle(cycle, rel);
    if (moment === "after-save") {
      this.outsideWrite(rel, cycle, `after "${line}" was saved`);
      await this.settle(cycle, rel);
    }
  }

  // The day before and back: the header's buttons, or Alt+arrows. Answers
  // the two times, from the request to the day on screen.
  async visitTheDayBefore(cycle, useKeys, moment) {
    const { journey } = this;
    const yesterday = shiftDays(this.today, -1);
    this.note(`cycle ${cycle}: to the day before (${useKeys ? "Alt+Left" : "Previous day"})`);
    let start = performance.now();
    if (useKeys) await journey.key("alt+Left");
    else await journey.clickLabel("Previous day");
    // Past midnight, the day before is the day the cycles wrote into.
    const marker = yesterday === this.seededYesterday ? "seed-yesterday" : this.lastLineOf(`daily/${yesterday}.md`);
    const back = await this.waitForNote(dayHeading(yesterday), marker, start, "the day before on screen");
    if (moment === "on-the-day-before") {
      this.outsideWrite(this.todayPath(), cycle, "while the day before is on screen");
      await this.settle(cycle, this.todayPath());
    }
    this.note(`cycle ${cycle}: back to today (${useKeys ? "Alt+Right" : "Next day"})`);
    start = performance.now();
    if (useKeys) await journey.key("alt+Right");
    else await journey.clickLabel("Next day");
    const forth = await this.waitForNote(dayHeading(this.today), this.lastLineOf(this.todayPath()), start, "today's note on screen again");
    return [back, forth];
  }

  async openLibraryNote(note, cycle) {
    const { journey } = this;
    this.note(`cycle ${cycle}: open ${note.title} from the library`);
    await journey.clickLabel("Notes");
    await journey.waitForText(".header-title", "Notes");
    await journey.click(".lib-note-title", note.title);
    await this.waitForNote(note.title, this.lastLineOf(note.path), performance.now(), `${note.title} on screen`);
  }

  // Ctrl+F for a line typed in an earlier cycle, and its result opened with
  // the match selected.
  async searchAndOpen(cycle) {
    const { journey } = this;
    const typed = [...this.ledger.entries()].flatMap(([rel, entries]) =>
      entries.filter((entry) => entry.kind === "typed" && entry.cycle < cycle).map((entry) => ({ rel, entry })),
    );
    if (!typed.length) return;
    const { rel, entry } = typed[Math.floor(this.random() * typed.length)];
    const word = entry.text.split(" ")[1];
    const library = LIBRARY.find((note) => note.path === rel);
    const title = library ? library.title : fullDate(rel.slice("daily/".length, -".md".length));
    const heading = library ? library.title : dayHeading(rel.slice("daily/".length, -".md".length));
    this.note(`cycle ${cycle}: search for "${word}" (in ${rel})`);
    await journey.key("ctrl+f");
    await waitFor(() => journey.js("return document.activeElement?.id === 'library-search'"), { ms: 20000, what: "the search field focused" });
    await journey.typeKeys(word, this.typingDelay);
    await waitFor(async () => {
      const hits = await journey.js(SEARCH_HITS);
      return hits.includes(title);
    }, { ms: 20000, what: `the result "${title}" for "${word}"` });
    await journey.click(".lib-text-hit-title", title);
    await waitFor(
      async () => (await journey.js(NOTE_ON_SCREEN, heading, entry.text)) && (await journey.js("return window.getSelection()?.toString() ?? '';")) === word,
      { ms: 20000, what: `${heading} open with "${word}" selected` },
    );
  }

  // One cycle; answers its timings: { show, showMethod, daySwitch: [back, forth] }.
  async cycle(cycle) {
    const today = dateKey();
    if (today !== this.today) {
      // Midnight passed: the next showing lands on the new day, which starts
      // with nothing kelpa was told to expect.
      this.today = today;
      this.entriesOf(this.todayPath());
    }
    const moment = MOMENTS[cycle % MOMENTS.length];
    const showMethod = cycle % 2 === 0 ? "tray" : "toggle";
    const id = String(cycle).padStart(4, "0");
    if (moment === "while-hidden") this.outsideWrite(this.todayPath(), cycle, "while the panel is hidden");
    const show = await this.show(showMethod, cycle);
    if (moment === "while-hidden") await this.settle(cycle, this.todayPath());

    await this.typeLine(this.todayPath(), `typed t${id}today by hand in the panel`, cycle, moment === "on-the-day-before" ? null : moment);
    const daySwitch = await this.visitTheDayBefore(cycle, cycle % 3 === 1, moment);

    if (cycle % 4 === 3) {
      const note = LIBRARY[Math.floor(cycle / 4) % LIBRARY.length];
      await this.openLibraryNote(note, cycle);
      // The sync tool writes the library note too, at a moment of its own.
      const libraryMoments = ["before-first-key", "mid-line", "after-return", "before-save", "after-save", null];
      await this.typeLine(note.path, `typed t${id}lib into ${note.title.toLowerCase()}`, cycle, libraryMoments[Math.floor(cycle / 4) % libraryMoments.length]);
    }
    if (cycle % 3 === 2) await this.searchAndOpen(cycle);

    await this.hide(cycle % 5 === 4 ? "click-elsewhere" : "escape");
    for (const rel of this.ledger.keys()) {
      const problems = this.problemsOf(rel);
      if (problems.length) await this.fault(cycle, rel, problems);
    }
    const copies = this.conflictCopies();
    if (copies.length) await this.fault(cycle, this.todayPath(), [`conflict copy made: ${copies.join(", ")}`]);
    return { show, showMethod, daySwitch };
  }
}

// Milliseconds since the epoch, with the precision of the monotonic clock;
// the page's performance.timeOrigin + performance.now() is on the same scale.
function wallClock() {
  return performance.timeOrigin + performance.now();
}

function indent(text) {
  return text
    .split("\n")
    .map((line) => `    | ${line}`)
    .join("\n");
}
