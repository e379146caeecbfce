// The global shortcut on a real X server: the page's command grabs the
// combination, pressing it toggles the panel while another application has
// the focus, and a combination another program holds is refused.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { KELPA, ROOT, sleep, startDesktop, waitFor } from "./lib/desktop.mjs";
import { Session, startDriver } from "./lib/webdriver.mjs";

const GRAB_KEY = process.env.KELPA_GRAB_KEY ?? join(ROOT, "build/bin/grab-key");

// Another X client holding `accelerator` until release() is called.
async function holdElsewhere(env, accelerator) {
  const child = spawn(GRAB_KEY, [accelerator], { env, stdio: ["pipe", "pipe", "pipe"] });
  let out = "";
  let err = "";
  child.stdout.on("data", (chunk) => (out += chunk));
  child.stderr.on("data", (chunk) => (err += chunk));
  const exited = new Promise((done) => child.once("exit", done));
  await waitFor(async () => out.includes("grabbed") || child.exitCode !== null, { what: "grab-key" });
  assert.equal(child.exitCode, null, `grab-key failed: ${err}`);
  return {
    async release() {
      child.stdin.end();
      await exited;
    },
  };
}

// True while some X client (kelpa, here) holds `accelerator`: grab-key, its
// standard input closed at once, is refused, or grabs and lets go.
function heldElsewhere(env, accelerator) {
  const run = spawnSync(GRAB_KEY, [accelerator], { env, stdio: ["ignore", "pipe", "pipe"], encoding: "utf8" });
  if (run.status !== 0 && !/refused/.test(run.stderr)) throw new Error(`grab-key failed: ${run.stderr}`);
  return run.status !== 0;
}

describe("the page registers the default shortcut when it starts", () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop();
    desktop.startKelpa();
    await desktop.trayIcon();
  });
  after(() => desktop?.stop());

  test("Ctrl+Shift+M over another application shows the panel, and again hides it", async () => {
    await waitFor(async () => heldElsewhere(desktop.env, "Ctrl+Shift+M"), {
      ms: 20000,
      what: "kelpa to grab Ctrl+Shift+M",
    });
    await desktop.openOtherWindow();
    await desktop.x("xdotool", "key", "ctrl+shift+m");
    await desktop.waitForPanelShownAndFocused();
    await desktop.x("xdotool", "key", "ctrl+shift+m");
    await desktop.waitForPanelHidden();
  });
});

describe("global shortcut", () => {
  let desktop;
  let driver;
  let session;

  // The page's side of the bridge, as the page itself calls it.
  async function sync(shortcut) {
    return session.run(`return await window.__kelpa.invoke("sync_global_shortcut", { shortcut: args[0] });`, [
      shortcut,
    ]);
  }

  async function press(keys) {
    await desktop.x("xdotool", "key", keys);
  }

  before(async () => {
    desktop = await startDesktop();
    driver = await startDriver(desktop.env);
    session = await Session.create(driver, KELPA, ["--automation", "--background"]);
    await session.setTimeouts({ script: 30000 });
    await desktop.trayIcon();
  });

  after(async () => {
    await session?.delete();
    await driver?.stop();
    await desktop?.stop();
  });

  test("the command grabs the combination; a press toggles the panel over another application", async () => {
    assert.deepEqual(await sync("  CmdOrControl+Shift+M  "), { value: "Active: Ctrl+Shift+M" });
    await desktop.openOtherWindow();
    assert.equal(await desktop.isPanelShown(), false);

    await press("ctrl+shift+m");
    await desktop.waitForPanelShownAndFocused();

    await press("ctrl+shift+m");
    await desktop.waitForPanelHidden();

    // Other modifiers on the same key belong to the focused application.
    await press("ctrl+m");
    await sleep(300);
    assert.equal(await desktop.isPanelShown(), false);
  });

  test("asking again for the same text keeps the registration", async () => {
    assert.deepEqual(await sync("CmdOrControl+Shift+M"), { value: "Active: Ctrl+Shift+M" });
    await press("ctrl+shift+m");
    await desktop.waitForPanelShownAndFocused();
    await press("ctrl+shift+m");
    await desktop.waitForPanelHidden();
  });

  test("a combination another program holds is refused, and a later request succeeds", async () => {
    const other = await holdElsewhere(desktop.env, "Ctrl+Alt+K");
    try {
      const refused = await sync("Ctrl+Alt+K");
      assert.equal(refused.error, "Unable to register hotkey: KeyK");

      // The previous combination was given up before the attempt.
      await press("ctrl+shift+m");
      await sleep(300);
      assert.equal(await desktop.isPanelShown(), false);
    } finally {
      await other.release();
    }

    assert.deepEqual(await sync("CmdOrControl+Shift+M"), { value: "Active: Ctrl+Shift+M" });
    await press("ctrl+shift+m");
    await desktop.waitForPanelShownAndFocused();
    await press("ctrl+shift+m");
    await desktop.waitForPanelHidden();
  });

  test("blank and unreadable requests answer their messages", async () => {
    assert.equal((await sync(" \u00a0 ")).error, "Choose a shortcut first.");
    assert.match((await sync("Ctrl+Shift")).error, /invalid accelerator/);
    assert.match((await sync("Ctrl+Hyper+M")).error, /unrecognized/);
  });

  test("the font list reaches the page from fontconfig, sorted and without repeats", async () => {
    const { value: fonts } = await session.run(`return await window.__kelpa.invoke("list_system_fonts", {});`);
    assert.ok(Array.isArray(fonts) && fonts.length > 0);
    assert.ok(fonts.includes("DejaVu Sans"), JSON.stringify(fonts));
    const bytewise = [...fonts].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
    assert.deepEqual(fonts, [...new Set(bytewise)]);
  });

  test("a single function key works without modifiers", async () => {
    assert.deepEqual(await sync("F5"), { value: "Active: F5" });
    await press("F5");
    await desktop.waitForPanelShownAndFocused();
    await press("F5");
    await desktop.waitForPanelHidden();
  });
});
