// kelpa after many showings, beside kelpa just after warming up, in the same
// run: the cycles of the soak journey (e2e/lib/soak_cycle.mjs: show the
// panel, type a line, visit the day before, now and then a library note and
// a search, a sync tool writing the open note, hide) run one after another
// on one kelpa, and after each cycle the memory, descriptors and threads of
// kelpa and every process it started (its web, network and sandbox
// processes) are read from /proc.
//
// Figures, each beside its baseline measured after the warm-up cycles:
// - memory held (anonymous and shared pages, proportional set size; the
//   file-backed pages of libraries and fonts come and go with the page
//   cache) of each process and of all together, as its growth per 1,000
//   cycles fitted by least squares over the cycles after warm-up, beside
//   the memory held at warm-up. Target: all together grow at most 5 MiB per
//   1,000 cycles.
// - descriptors and threads of all processes, the last cycles' median
//   beside the first cycles' after warm-up. Target: flat.
// - the time to show the panel (tray click or `kelpa --toggle` -> today's
//   note on screen with the caret, the keyboard on the panel) and to switch
//   a day (a click or Alt+arrow -> the day's note on screen), the median of
//   the last cycles beside that of the first cycles after warm-up. Target:
//   at most 1.1x.
// A line or a synced line lost on the way is printed as a fault (the soak
// journey is the test that fails on it); the cycles go on.
//
// KELPA_SOAK_CYCLES sets the measured cycles (30 by default, about three
// minutes), KELPA_SOAK_WARMUP the cycles before them (5).
import { newJourney } from "../e2e/lib/journey.mjs";
import { SoakDriver, seedNotebook } from "../e2e/lib/soak_cycle.mjs";
import { endRunAfter, median } from "./lib/page_timing.mjs";
import { sampleTree, slope } from "./lib/process_memory.mjs";

const CYCLES = Math.max(6, Number(process.env.KELPA_SOAK_CYCLES ?? 30));
const WARMUP = Number(process.env.KELPA_SOAK_WARMUP ?? 5);
// The cycles whose times make "the start" and "the end".
const WINDOW = Math.min(10, Math.floor(CYCLES / 3));
const GROWTH_TARGET_MIB = 5;
const TIME_TARGET = 1.1;
const NAME = "soak";

endRunAfter(NAME, Math.max(8 * 60_000, (CYCLES + WARMUP) * 40_000));

const mib = (value) => `${value.toFixed(1)} MiB`;
const ratioText = (ratio) => (Math.abs(ratio) < 0.1 ? ratio.toPrecision(2) : ratio.toFixed(2));

// The least-squares slope and its standard error: over a short run the
// noise of a garbage collection can outweigh a small growth, and the error
// says how far the figure can be trusted.
function fit(xs, ys) {
  const b = slope(xs, ys);
  const n = xs.length;
  if (n < 3) return { perCycle: b, error: Infinity };
  const mx = xs.reduce((a, c) => a + c, 0) / n;
  const my = ys.reduce((a, c) => a + c, 0) / n;
  const residual = xs.reduce((sum, x, i) => sum + (ys[i] - (my + b * (x - mx))) ** 2, 0);
  const spread = xs.reduce((sum, x) => sum + (x - mx) ** 2, 0);
  return { perCycle: b, error: Math.sqrt(residual / (n - 2) / spread) };
}

function timeLine(what, start, end) {
  const ratio = end / start;
  console.log(
    `${NAME}: ${what}: ${end.toFixed(1)} ms at the end vs ${start.toFixed(1)} ms after warm-up = ${ratioText(ratio)}x ` +
      `(target <= ${TIME_TARGET}x, ${ratio <= TIME_TARGET ? "within" : "ABOVE"})`,
  );
}

function countLine(what, start, end) {
  const ratio = end / start;
  console.log(
    `${NAME}: ${what}: ${end} at the end vs ${start} after warm-up = ${ratioText(ratio)}x ` +
      `(target flat, <= 1.00x, ${end <= start ? "within" : "ABOVE"})`,
  );
}

const journey = await newJourney();
try {
  await seedNotebook(journey);
  await journey.start();
  await journey.openNotebook();
  // A line that has not landed in 5 s will not (a save goes out 320 ms after
  // the last key): the faults of today's kelpa do not stretch the run.
  const soak = new SoakDriver(journey, { seed: Number(process.env.KELPA_SOAK_SEED ?? 1), strict: false, settleMs: 5000 });
  await soak.setUp();
  const pid = journey.appPid();
  if (!pid) throw new Error("kelpa's process was not found");

  const samples = [];
  const times = [];
  for (let cycle = 0; cycle < WARMUP + CYCLES; cycle++) {
    const timing = await soak.cycle(cycle);
    const tree = sampleTree(pid);
    if (cycle >= WARMUP - 1) samples.push({ cycle, tree });
    if (cycle >= WARMUP) times.push(timing);
  }
  await soak.verifyAll();

  // Memory: each process by its id (a web process that is replaced shows as
  // two), and all together.
  const warm = samples[0];
  const after = samples.slice(1);
  const xs = after.map((sample) => sample.cycle);
  const fileBacked = (sample, id) => sample.tree.find((p) => p.pid === id)?.memory.file ?? 0;
  const held = (sample, id) => sample.tree.find((p) => p.pid === id)?.memory.held ?? null;
  const ids = [...new Set(samples.flatMap((sample) => sample.tree.map((p) => p.pid)))];
  // Processes that hold under 1 MiB (the sandbox's bwrap and D-Bus proxy,
  // and the launchers they run) are counted in the total only.
  const lines = [];
  const small = [];
  for (const id of ids) {
    const present = after.filter((sample) => held(sample, id) !== null);
    const name = samples.flatMap((sample) => sample.tree).find((p) => p.pid === id).name;
    const base = held(warm, id);
    if (base === null || present.length < after.length) {
      lines.push(`${NAME}: memory of ${name} (${id}): present in ${present.length} of ${after.length} cycles after warm-up, not fitted`);
      continue;
    }
    if (Math.max(base, held(after.at(-1), id)) < 1) {
      small.push(name);
      continue;
    }
    const { perCycle, error } = fit(xs, present.map((sample) => held(sample, id)));
    lines.push(
      `${NAME}: memory of ${name} (${id}): grows ${mib(perCycle * 1000)} (±${mib(error * 1000)}) per 1000 cycles ` +
        `vs ${mib(base)} at warm-up = ${ratioText((perCycle * 1000) / base)}x; ${mib(held(after.at(-1), id))} at the end ` +
        `(and ${mib(fileBacked(after.at(-1), id))} of file-backed pages, not counted)`,
    );
  }
  if (small.length) lines.push(`${NAME}: ${small.length} helper processes under 1 MiB each (${[...new Set(small)].join(", ")}): in the total`);
  const total = (sample) => sample.tree.reduce((sum, p) => sum + p.memory.held, 0);
  const { perCycle, error } = fit(xs, after.map(total));
  const base = total(warm);
  const growth = perCycle * 1000;
  for (const line of lines) console.log(line);
  console.log(
    `${NAME}: memory of all kelpa's processes: grows ${mib(growth)} (±${mib(error * 1000)}) per 1000 cycles ` +
      `vs ${mib(base)} at warm-up = ${ratioText(growth / base)}x; ${mib(total(after.at(-1)))} at the end ` +
      `(target <= ${GROWTH_TARGET_MIB} MiB per 1000 cycles = ${ratioText(GROWTH_TARGET_MIB / base)}x, ` +
      `${growth <= GROWTH_TARGET_MIB ? "within" : "ABOVE"}; fitted over ${after.length} cycles)`,
  );

  // Descriptors and threads: the first and the last cycles' medians, so
  // that a thread pool's coming and going is not taken for a leak.
  const sum = (sample, field) => sample.tree.reduce((s, p) => s + p[field], 0);
  for (const [field, what] of [["fds", "open descriptors of all processes"], ["threads", "threads of all processes"]]) {
    countLine(what, median(after.slice(0, WINDOW).map((s) => sum(s, field))), median(after.slice(-WINDOW).map((s) => sum(s, field))));
  }

  // Times: the first and the last cycles after warm-up.
  const first = times.slice(0, WINDOW);
  const last = times.slice(-WINDOW);
  for (const [method, what] of [["toggle", "kelpa --toggle to today's note on screen"], ["tray", "tray click to today's note on screen"]]) {
    const pick = (cycles) => median(cycles.filter((t) => t.showMethod === method).map((t) => t.show));
    timeLine(what, pick(first), pick(last));
  }
  const switches = (cycles) => median(cycles.flatMap((t) => t.daySwitch));
  timeLine("switching a day", switches(first), switches(last));

  console.log(
    `${NAME}: ${WARMUP} warm-up and ${CYCLES} measured cycles; ${soak.faults.length} lost or misplaced lines` +
      (soak.faults.length ? ` (the soak journey fails on them):` : ""),
  );
  for (const fault of soak.faults) {
    console.log(`${NAME}:   ${fault.message.split("\n")[0]}`);
    console.error(fault.message);
  }
} finally {
  await journey.close();
}
