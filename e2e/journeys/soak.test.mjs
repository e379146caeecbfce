// A fortnight in the tray, in a few minutes: one kelpa, never restarted,
// shown and hidden cycle after cycle (tray click and `kelpa --toggle` in
// turn; Escape or a click on another window), a line typed into today's
// note each time, the day before visited and left, a library note written
// every fourth cycle and an earlier line searched for and opened every
// third, while a sync tool rewrites the open note at moments that move from
// cycle to cycle, just before the first key of a line among them. Every
// typed and every synced line must end up on disk, in its note, once and in
// order, and no conflict copy may be made: none of these additions touch
// the same words. The cycle itself lives in e2e/lib/soak_cycle.mjs, which
// the soak benchmark drives too.
//
// KELPA_SOAK_CYCLES sets the number of cycles (30 by default, two to three
// minutes: the end-to-end run gives each file five); KELPA_SOAK_SEED replays
// a run's moments and offsets, KELPA_SOAK_VERBOSE=1 prints each step, and
// KELPA_SOAK_SYNC=0 leaves the sync tool out (to tell its faults from the
// others).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { newJourney, onScreen } from "../lib/journey.mjs";
import { SoakDriver, seedNotebook } from "../lib/soak_cycle.mjs";

const CYCLES = Number(process.env.KELPA_SOAK_CYCLES ?? 30);
const SEED = Number(process.env.KELPA_SOAK_SEED ?? Math.floor(Math.random() * 2 ** 31));
// About ten seconds a cycle on a busy machine, with room to spare.
const TIME_LIMIT = Math.max(300_000, CYCLES * 30_000);

describe("a fortnight in the tray", () => {
  let journey;
  let soak;

  before(async () => {
    journey = await newJourney();
    await seedNotebook(journey);
    await journey.start();
    await journey.openNotebook();
    soak = new SoakDriver(journey, {
      seed: SEED,
      sync: process.env.KELPA_SOAK_SYNC !== "0",
      log: process.env.KELPA_SOAK_VERBOSE ? (line) => console.log(line) : () => {},
    });
    await soak.setUp();
  });
  after(() => journey?.close());

  test(
    `${CYCLES} cycles of showing, typing, visiting days, library notes and search, with a sync tool writing the open note (seed ${SEED})`,
    { timeout: TIME_LIMIT },
    onScreen(
      () => journey,
      async () => {
        for (let cycle = 0; cycle < CYCLES; cycle++) await soak.cycle(cycle);
        await soak.verifyAll();
        const typed = [...soak.ledger.values()].flat().filter((entry) => entry.kind === "typed").length;
        assert.ok(typed >= CYCLES, `a line typed each cycle at least, ${typed} in the ledger`);
        assert.equal(await journey.errorLine(), null);
      },
    ),
  );
});
