// `kelpa --append` with kelpa running, as a whole process: from its start
// until it exits, which it does once the text is on disk. Beside it, in the
// same run, `kelpa --toggle` as a whole process (a launch that hands one
// action to the running kelpa and ends). Target: at most 2x.
//
// The real kelpa on a private X server with a tray, its notebook chosen
// through the page (as in the end-to-end journeys), the panel hidden as it
// is when a user appends from a terminal. The two commands take turns so
// that a busy moment of the shared machine falls on both.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";

import { KELPA } from "../e2e/lib/desktop.mjs";
import { asUser, dateKey, newJourney } from "../e2e/lib/journey.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? 15);

function timedRun(journey, args) {
  return new Promise((done, failed) => {
    const [command, ...prefix] = [...asUser(journey.user), KELPA];
    const started = process.hrtime.bigint();
    const child = spawn(command, [...prefix, ...args], { env: journey.env, stdio: ["ignore", "ignore", "pipe"] });
    let err = "";
    child.stderr.on("data", (chunk) => (err += chunk));
    child.on("error", failed);
    child.on("close", (code) => {
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      if (code === 0) done(ms);
      else failed(new Error(`kelpa ${args.join(" ")} exited ${code}: ${err}`));
    });
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const journey = await newJourney();
try {
  await journey.start();
  await journey.openNotebook();
  await journey.key("Escape");
  await journey.desktop.waitForPanelHidden();

  const append = [];
  const toggle = [];
  // A first round of each warms the caches and is not counted.
  for (let round = -1; round < ROUNDS; round++) {
    const appendMs = await timedRun(journey, ["--append", `benchmark line ${round}`]);
    // Two toggles leave the panel hidden again; each one is a whole process.
    const showMs = await timedRun(journey, ["--toggle"]);
    await journey.desktop.waitForPanelShownAndFocused(20000);
    const hideMs = await timedRun(journey, ["--toggle"]);
    await journey.desktop.waitForPanelHidden();
    if (round < 0) continue;
    append.push(appendMs);
    toggle.push(showMs, hideMs);
  }
  const lines = readFileSync(journey.path("daily", `${dateKey()}.md`), "utf8").match(/benchmark line/g) ?? [];
  if (lines.length !== ROUNDS + 1) throw new Error(`expected ${ROUNDS + 1} appended lines, found ${lines.length}`);

  const appendMs = median(append);
  const toggleMs = median(toggle);
  console.log(
    `append_whole_process: median ${appendMs.toFixed(1)} ms until the text is on disk (target <= 2x); ` +
      `baseline kelpa --toggle whole process ${toggleMs.toFixed(1)} ms; ratio ${(appendMs / toggleMs).toFixed(2)}`,
  );
} finally {
  await journey.close();
}
