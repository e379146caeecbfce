// The global shortcut on a session that says Wayland, through a stand-in
// GlobalShortcuts portal on a private session bus: kelpa asks for the
// trigger converted from the stored accelerator, and each Activated signal
// toggles the panel. No X key grab is taken there.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { ROOT, SYSTEM_PYTHON, startDesktop } from "./lib/desktop.mjs";

const PORTAL = join(ROOT, "e2e/lib/fake_shortcuts_portal.py");
const GRAB_KEY = process.env.KELPA_GRAB_KEY ?? join(ROOT, "build/bin/grab-key");
const WAYLAND = { XDG_SESSION_TYPE: "wayland", XDG_CURRENT_DESKTOP: "KDE" };

describe("the shortcut through the portal", () => {
  let desktop;
  let portal;
  let kelpa;
  before(async () => {
    desktop = await startDesktop();
    portal = desktop.startService(SYSTEM_PYTHON, [PORTAL, "--grant", "Ctrl+Shift+M"]);
    await portal.waitForEvent((e) => e.event === "ready", { what: "the fake portal" });
    kelpa = desktop.startKelpa(["--background"], WAYLAND);
  });
  after(() => desktop?.stop());

  test("registers the app id and binds toggle-panel with the converted trigger", async () => {
    const register = await portal.waitForEvent((e) => e.event === "Register", { what: "the app id" });
    assert.equal(register.app_id, "dev.kelpa.Kelpa");
    const bind = await portal.waitForEvent((e) => e.event === "BindShortcuts", { ms: 30000, what: "BindShortcuts" });
    assert.deepEqual(bind.shortcuts, [
      ["toggle-panel", { description: "Show or hide kelpa", preferred_trigger: "CTRL+SHIFT+m" }],
    ]);
    const session = portal.events.find((e) => e.event === "CreateSession");
    assert.equal(bind.session, session.session);
  });

  test("each Activated toggles the panel", async () => {
    await desktop.openOtherWindow();
    portal.send("activate");
    await desktop.waitForPanelShownAndFocused();
    portal.send("activate");
    await desktop.waitForPanelHidden();
  });

  test("the next start binds nothing: the desktop already holds kelpa's shortcut", async () => {
    kelpa.child.kill("SIGTERM");
    await kelpa.exited;
    const seen = portal.events.length;
    kelpa = desktop.startKelpa(["--background"], WAYLAND);
    const list = await portal.waitForEvent((e) => e.event === "ListShortcuts", {
      from: seen,
      ms: 30000,
      what: "ListShortcuts after the restart",
    });
    assert.deepEqual(list.listed, ["toggle-panel"]);
    assert.match(list.session, /\/kelpa$/, "the session token names kelpa, the same at every start");
    await new Promise((done) => setTimeout(done, 500));
    assert.equal(portal.events.slice(seen).filter((e) => e.event === "BindShortcuts").length, 0);
    portal.send("activate");
    await desktop.waitForPanelShownAndFocused();
    portal.send("activate");
    await desktop.waitForPanelHidden();
  });

  test("no X key grab holds the combination", async () => {
    const { spawnSync } = await import("node:child_process");
    const run = spawnSync(GRAB_KEY, ["Ctrl+Shift+M"], { env: desktop.env, stdio: ["ignore", "pipe", "pipe"] });
    assert.equal(run.status, 0, String(run.stderr));
  });
});
