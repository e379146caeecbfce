// kelpa as a Linux desktop citizen, on the real app: Ctrl+O and Ctrl+Shift+O
// reach the opener programs first on PATH with the note on screen, a failing
// opener shows in the error line, Alt+arrows walk the days, and the "Start
// kelpa at login" switch writes a valid autostart entry that starts kelpa
// hidden in the tray.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, chownSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";

import { asUser, dateKey, dayHeading, newJourney, onScreen, run, shiftDays, sleep, waitFor } from "../lib/journey.mjs";

describe("at home on the Linux desktop", () => {
  let journey;
  let fakeBin;
  let openerLog;
  const started = [];

  // A helper program that logs its name and arguments, one per line, then
  // runs `body`.
  function fakeProgram(name, body = "exit 0") {
    const path = join(fakeBin, name);
    writeFileSync(
      path,
      `#!/bin/sh\n{ echo "${name}"; for a in "$@"; do printf '%s\\n' "$a"; done; echo --; } >> '${openerLog}'\n${body}\n`,
    );
    chmodSync(path, 0o755);
  }
  const logged = () => (existsSync(openerLog) ? readFileSync(openerLog, "utf8") : "");

  before(async () => {
    journey = await newJourney();
    fakeBin = join(journey.dir, "fake-bin");
    mkdirSync(fakeBin, { mode: 0o755 });
    openerLog = join(journey.dir, "opener.log");
    writeFileSync(openerLog, "");
    chmodSync(openerLog, 0o666);
    if (journey.user) chownSync(openerLog, journey.user.uid, journey.user.gid);
    fakeProgram("xdg-open");
    fakeProgram("gdbus");
    journey.envOverrides = { PATH: `${fakeBin}:${process.env.PATH}` };
    await journey.start();
    await journey.openNotebook();
  });
  after(async () => {
    for (const child of started) if (child.exitCode === null) child.kill("SIGTERM");
    await journey?.close();
  });

  const today = dateKey();

  test(
    "Ctrl+O opens the note on screen, Ctrl+Shift+O shows it in the file manager",
    onScreen(
      () => journey,
      async () => {
        const note = journey.path("daily", `${today}.md`);
        await journey.key("ctrl+o");
        await waitFor(() => logged().includes(`xdg-open\n${note}\n--\n`), { ms: 15000, what: "xdg-open with the note" });
        await journey.key("ctrl+shift+o");
        const uri = pathToFileURL(note).href;
        await waitFor(() => logged().includes("org.freedesktop.FileManager1.ShowItems") && logged().includes(`['${uri}']`), {
          ms: 15000,
          what: "the file manager asked to show the note",
        });
        assert.equal(await journey.errorLine(), null);
      },
    ),
  );

  test(
    "the header's buttons do the same, and a failing opener shows in the error line",
    onScreen(
      () => journey,
      async () => {
        fakeProgram("xdg-open", "exit 3");
        await journey.clickLabel("Open in default app (Ctrl+O)");
        await journey.waitForText(".inline-message.error", "kelpa couldn't open that note.");
        fakeProgram("xdg-open");
      },
    ),
  );

  test(
    "Alt+Left and Alt+Right walk the days",
    onScreen(
      () => journey,
      async () => {
        await journey.key("alt+Left");
        await journey.waitForText(".header-title", dayHeading(shiftDays(today, -1)));
        await journey.key("alt+Right");
        await journey.waitForText(".header-title", dayHeading(today));
      },
    ),
  );

  test(
    "the login switch writes a valid entry, reads one removed by hand as off, and the entry starts kelpa hidden",
    onScreen(
      () => journey,
      async () => {
        const entry = join(journey.home, ".config", "autostart", "dev.kelpa.Kelpa.desktop");
        // The login switch, among the settings' other switches.
        const LOGIN_SWITCH =
          "[...document.querySelectorAll('.settings-toggle-row')].find((row) => row.textContent.includes('Start kelpa at login'))?.querySelector('.settings-switch')";
        const switchState = () =>
          journey.js(`const s = ${LOGIN_SWITCH}; return s && !s.disabled ? s.checked : null;`);
        const flipSwitch = () => journey.js(`${LOGIN_SWITCH}.click(); return true;`);
        const openSettings = async () => {
          await journey.clickLabel("Open settings");
          await journey.waitForText(".header-title", "Settings");
        };
        const backToNote = async () => {
          await journey.click(".settings-footer .secondary-button", "Back to note");
          await journey.waitForEditor();
        };

        await openSettings();
        await waitFor(async () => (await switchState()) === false, { what: "the switch to read off" });
        await flipSwitch();
        await waitFor(async () => (await switchState()) === true && existsSync(entry), { what: "the entry to be written" });
        const verdict = await run("desktop-file-validate", [entry]);
        assert.equal(verdict, "", "the entry validates without errors, warnings or hints");
        const text = readFileSync(entry, "utf8");
        const exec = text.match(/^Exec=(.*)$/m)[1];

        // Removed by hand: the next showing of the settings reads it as off.
        await backToNote();
        rmSync(entry);
        await openSettings();
        await waitFor(async () => (await switchState()) === false, { what: "the switch to read the removal" });

        // On again, then off again: the file follows.
        await flipSwitch();
        // The switch takes clicks again once the page has the answer; a
        // click while it waits is not one.
        await waitFor(async () => (await switchState()) === true && existsSync(entry), { what: "the entry to come back" });
        await flipSwitch();
        await waitFor(async () => (await switchState()) === false && !existsSync(entry), { what: "the entry to go" });

        // The session starts the entry's program: kelpa comes up in the tray
        // and leaves the panel hidden.
        assert.match(exec, /^\/\S+\/kelpa --background$/, "an absolute path without quoting, starting hidden");
        await journey.stop();
        await journey.desktop.waitForPanelHidden();
        const child = spawn(...(() => {
          const [command, ...args] = [...asUser(journey.user), ...exec.split(" ")];
          return [command, args];
        })(), { env: journey.env, stdio: "ignore" });
        started.push(child);
        await journey.desktop.trayIcon({ ms: 30000 });
        await sleep(1500);
        assert.equal(await journey.desktop.isPanelShown(), false, "the panel stays hidden");
        assert.equal(child.exitCode, null, "kelpa keeps running");
      },
    ),
  );
});
