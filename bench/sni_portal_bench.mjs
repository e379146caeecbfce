// The two D-Bus doors to the panel: a StatusNotifierItem host's Activate
// (sent by the stand-in host, as its click would be) and the shortcut
// portal's Activated signal, each to the panel mapped and focused, median
// of 15, beside xdotool mapping and activating a plain window in the same
// run. Target: under 50 ms, as for the XEmbed click. The services are the
// stand-ins of the end-to-end tests on a private session bus. Unlike the
// baseline, neither door starts a process per round (a host and a portal are
// long-running), so the ratio is a little kinder than the XEmbed click's.
import { join } from "node:path";

import { ROOT, SYSTEM_PYTHON, sleep, startDesktop } from "../e2e/lib/desktop.mjs";
import { plainWindowBaseline, timeRounds, watch } from "./lib/window_timing.mjs";

const desktop = await startDesktop({ tray: "none" });
try {
  const watcher = desktop.startService(SYSTEM_PYTHON, [join(ROOT, "e2e/lib/fake_sni_watcher.py")]);
  await watcher.waitForEvent((e) => e.event === "ready", { what: "the fake watcher" });
  const portal = desktop.startService(SYSTEM_PYTHON, [join(ROOT, "e2e/lib/fake_shortcuts_portal.py")]);
  await portal.waitForEvent((e) => e.event === "ready", { what: "the fake portal" });
  desktop.startKelpa(["--background"], { XDG_SESSION_TYPE: "wayland" });
  await watcher.waitForEvent((e) => e.event === "registered", { ms: 30000, what: "kelpa" });
  await portal.waitForEvent((e) => e.event === "BindShortcuts", { ms: 30000, what: "the shortcut" });

  const activate = async () => watcher.send("activate 640 15");

  // The first showing creates the window; the page has time to load.
  await activate();
  const panel = await desktop.waitForPanelShownAndFocused(20000);
  await sleep(1000);
  await activate();
  await desktop.waitForPanelHidden();

  const panelWatch = watch(desktop, panel.window);
  await panelWatch.ready;
  const activateMs = await timeRounds(panelWatch, activate, async () => {
    await activate();
    await desktop.waitForPanelHidden();
  });
  const pressed = async () => portal.send("activate");
  const portalMs = await timeRounds(panelWatch, pressed, async () => {
    await pressed();
    await desktop.waitForPanelHidden();
  });
  panelWatch.stop();

  const plainMs = await plainWindowBaseline(desktop);
  console.log(
    `sni_activate_to_focused_panel: median ${activateMs.toFixed(1)} ms (target < 50 ms); ` +
      `baseline xdotool map+activate of a plain window ${plainMs.toFixed(1)} ms; ratio ${(activateMs / plainMs).toFixed(2)}`,
  );
  console.log(
    `portal_activated_to_focused_panel: median ${portalMs.toFixed(1)} ms (target < 50 ms); ` +
      `baseline xdotool map+activate of a plain window ${plainMs.toFixed(1)} ms; ratio ${(portalMs / plainMs).toFixed(2)}`,
  );
} finally {
  await desktop.stop();
}
