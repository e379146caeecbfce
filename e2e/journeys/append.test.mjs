// `kelpa --append` from a terminal or a script: the text lands in today's
// note whatever the panel shows, typing in the panel is never lost to it,
// the command answers only once the text is on disk, and it starts kelpa
// (hidden) when none runs.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { KELPA } from "../lib/desktop.mjs";
import { asUser, dateKey, newJourney, onScreen, waitFor } from "../lib/journey.mjs";
import { isAlive, signalProcess } from "../lib/processes.mjs";

const NO_NOTEBOOK = /No notebook folder is chosen yet/;

// Runs `kelpa ARGS` as the app's user in the journey's session, with `input`
// on its standard input; answers its exit code and output.
function runKelpa(journey, args, input = "") {
  return new Promise((done, failed) => {
    const [command, ...prefix] = [...asUser(journey.user), KELPA];
    const child = spawn(command, [...prefix, ...args], { env: journey.env, stdio: ["pipe", "pipe", "pipe"] });
    let out = "";
    let err = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.stderr.on("data", (chunk) => (err += chunk));
    // Bounded: a command that never answers fails its test.
    const timer = setTimeout(() => child.kill("SIGKILL"), 90000);
    child.on("error", failed);
    child.on("close", (code, signal) => {
      clearTimeout(timer);
      done({ code, signal, out, err });
    });
    child.stdin.end(input);
  });
}

// The process that holds kelpa's name on the journey's session bus.
async function kelpaOnTheBus(journey) {
  const reply = await new Promise((done) => {
    const [command, ...prefix] = [...asUser(journey.user), "gdbus"];
    const child = spawn(
      command,
      [...prefix, "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
        "org.freedesktop.DBus.GetConnectionUnixProcessID", "dev.kelpa.Kelpa"],
      { env: journey.env, stdio: ["ignore", "pipe", "ignore"] },
    );
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.on("close", () => done(out));
  });
  const pid = /\(uint32 (\d+),\)/.exec(reply)?.[1];
  return pid ? Number(pid) : null;
}

describe("appending to today's note from outside", () => {
  let journey;
  const today = dateKey();
  const onDisk = () => readFileSync(journey.path("daily", `${today}.md`), "utf8");
  const editorHas = async (text) => ((await journey.editorText()) ?? "").includes(text);

  before(async () => {
    journey = await newJourney();
    await journey.start();
  });
  after(() => journey?.close());

  test(
    "the command line: no notebook yet, empty text, bad options",
    onScreen(
      () => journey,
      async () => {
        const cases = [
          { args: ["--append", "lost?"], code: 1, err: NO_NOTEBOOK },
          { args: ["--append", " \n "], code: 1, err: /nothing to add: the text is empty/ },
          { args: ["--append", "-"], input: "\n\n", code: 1, err: /nothing to add/ },
          { args: ["--append"], code: 2, err: /--append needs the text/ },
          { args: ["--task"], code: 2, err: /--task goes with --append/ },
          { args: ["--help"], code: 0, out: /--append TEXT[\s\S]*--task[\s\S]*--time/ },
        ];
        for (const c of cases) {
          const run = await runKelpa(journey, c.args, c.input);
          assert.equal(run.code, c.code, `${c.args.join(" ")}: ${run.err}`);
          if (c.err) assert.match(run.err, c.err, c.args.join(" "));
          if (c.out) assert.match(run.out, c.out, c.args.join(" "));
        }
      },
    ),
  );

  test(
    "an append while the user types in today's note keeps both",
    onScreen(
      () => journey,
      async () => {
        await journey.openNotebook();
        await waitFor(() => journey.editorHasFocus(), { what: "the caret in today's note" });
        await journey.typeKeys("Typed in the panel");
        // The command runs while the keys are still arriving.
        const typing = journey.typeKeys(" and still typing", 60);
        const run = await runKelpa(journey, ["--append", "From the terminal"]);
        await typing;
        assert.deepEqual({ code: run.code, err: run.err }, { code: 0, err: "" });
        // Answered only once on disk.
        assert.match(onDisk(), /From the terminal/);
        await waitFor(() => editorHas("From the terminal"), { what: "the appended text in the editor" });
        await waitFor(() => onDisk().includes("Typed in the panel and still typing"), {
          what: "the typing saved beside the appended text",
        });
        assert.match(onDisk(), /^Typed in the panel and still typing\n\nFrom the terminal/);
        assert.equal(await journey.errorLine(), null);
      },
    ),
  );

  test(
    "an append while the library shows reaches the day's file and shows on going back",
    onScreen(
      () => journey,
      async () => {
        await journey.clickLabel("Notes");
        await waitFor(() => journey.js("return !document.querySelector('.tiptap-content')"), {
          what: "the library screen",
        });
        const run = await runKelpa(journey, ["--task", "--append", "-"], "Call the bank\nabout the invoice\n");
        assert.deepEqual({ code: run.code, err: run.err }, { code: 0, err: "" });
        // The note's own final line break (the editor writes none) is kept.
        assert.match(onDisk(), /\n\n- \[ \] Call the bank\n {2}about the invoice$/);
        await journey.clickLabel("Go to today");
        await journey.waitForEditor();
        await waitFor(() => editorHas("Call the bank"), { what: "the task in today's note" });
        assert.match(await journey.editorText(), /Typed in the panel and still typing[\s\S]*From the terminal/);
      },
    ),
  );

  test(
    "with kelpa not running, the command starts it, the text lands, and it exits 0",
    onScreen(
      () => journey,
      async () => {
        await journey.stop();
        assert.equal(await kelpaOnTheBus(journey), null, "no kelpa runs");
        const run = await runKelpa(journey, ["--time", "--append", "While kelpa slept"]);
        assert.deepEqual({ code: run.code, err: run.err }, { code: 0, err: "" });
        assert.match(onDisk(), /\n\n\d\d:\d\d While kelpa slept$/);
        const started = await kelpaOnTheBus(journey);
        assert.ok(started, "kelpa keeps running");
        assert.equal(await journey.desktop.isPanelShown(), false, "started hidden");
        // A second append goes to the kelpa now running.
        const again = await runKelpa(journey, ["--append", "Once more"]);
        assert.equal(again.code, 0, again.err);
        assert.equal(await kelpaOnTheBus(journey), started);
        assert.match(onDisk(), /While kelpa slept\n\nOnce more$/);
        signalProcess(started, "SIGTERM");
        await waitFor(() => !isAlive(started), { what: "the started kelpa to quit" });
      },
    ),
  );
});
