// `kelpa --toggle`, the door that works on every desktop, even with no tray
// at all: it starts kelpa with its panel shown when none runs, and toggles
// the running kelpa's panel otherwise. And the command line's manners.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { startDesktop } from "./lib/desktop.mjs";

describe("kelpa --toggle with no tray", () => {
  let desktop;
  let first;
  before(async () => {
    desktop = await startDesktop({ tray: "none" });
  });
  after(() => desktop?.stop());

  test("with no kelpa running it starts one and shows the panel", async () => {
    first = desktop.startKelpa(["--toggle"]);
    const panel = await desktop.waitForPanelShownAndFocused(30000);
    // No icon and no click yet: the top-right corner of the work area.
    const { width } = await desktop.screenSize();
    assert.deepEqual({ x: panel.x, y: panel.y }, { x: width - 12 - panel.width, y: 12 });
  });

  test("with kelpa running it toggles that kelpa's panel and ends at once", async () => {
    for (const shown of [false, true, false]) {
      const run = await desktop.runKelpa(["--toggle"]);
      assert.deepEqual({ code: run.code, signal: run.signal }, { code: 0, signal: null }, run.output.err);
      if (shown) await desktop.waitForPanelShownAndFocused();
      else await desktop.waitForPanelHidden();
    }
    assert.equal(first.child.exitCode, null, "the first kelpa keeps running");
  });
});

describe("launching kelpa with no tray", () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop({ tray: "none" });
  });
  after(() => desktop?.stop());

  test("a launch by the user shows the panel at the top right; launching again hides it", async () => {
    const first = desktop.startKelpa([]);
    const panel = await desktop.waitForPanelShownAndFocused(30000);
    const { width } = await desktop.screenSize();
    assert.deepEqual({ x: panel.x, y: panel.y }, { x: width - 12 - panel.width, y: 12 });
    const again = await desktop.runKelpa();
    assert.deepEqual({ code: again.code, signal: again.signal }, { code: 0, signal: null }, again.output.err);
    await desktop.waitForPanelHidden();
    assert.equal(first.child.exitCode, null, "the first kelpa keeps running");
  });
});

describe("the command line", () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop({ tray: "none" });
  });
  after(() => desktop?.stop());

  test("--help and --version answer and exit 0; an unknown option exits 2", async () => {
    const cases = [
      { args: ["--help"], code: 0, out: /--toggle[\s\S]*--background[\s\S]*--automation[\s\S]*--help[\s\S]*--version/, err: /^$/ },
      { args: ["--version"], code: 0, out: /^kelpa \d+\.\d+\.\d+\n$/, err: /^$/ },
      { args: ["--frobnicate"], code: 2, out: /^$/, err: /"--frobnicate".*kelpa --help/ },
      { args: ["--toggle", "extra"], code: 2, out: /^$/, err: /"extra"/ },
      { args: ["--toggle", "--background"], code: 2, out: /^$/, err: /--background/ },
    ];
    for (const c of cases) {
      const run = await desktop.runKelpa(c.args);
      assert.equal(run.code, c.code, c.args.join(" "));
      assert.match(run.output.out, c.out, c.args.join(" "));
      assert.match(run.output.err, c.err, c.args.join(" "));
    }
    assert.equal(await desktop.isPanelShown(), false, "none of them started kelpa");
  });
});
