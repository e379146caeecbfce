// Tray click to panel on screen with the focus: the median time from the
// click to the panel's window being mapped and focused, beside the same
// measure for a plain X window mapped and activated by xdotool (what any
// window costs the X server and the window manager). Target: under 50 ms.
//
// Both sides start one xdotool process and see the window's MapNotify and
// FocusIn through one long-running xev, so that overhead sits on both sides.
import { sleep, startDesktop } from "../e2e/lib/desktop.mjs";
import { plainWindowBaseline, run, timeRounds, watch } from "./lib/window_timing.mjs";

const desktop = await startDesktop({ trayAt: "center" });
try {
  desktop.startKelpa();
  const icon = await desktop.trayIcon();
  const x = String(icon.x + Math.floor(icon.width / 2));
  const y = String(icon.y + Math.floor(icon.height / 2));
  await desktop.x("xdotool", "mousemove", x, y);

  // The first showing creates the window; the page has time to load.
  await desktop.clickTray();
  const panel = await desktop.waitForPanelShownAndFocused(20000);
  await sleep(1000);
  await desktop.clickTray();
  await desktop.waitForPanelHidden();

  const panelWatch = watch(desktop, panel.window);
  await panelWatch.ready;
  const kelpaMs = await timeRounds(
    panelWatch,
    () => run(desktop, "xdotool", "click", "1"),
    async () => {
      await run(desktop, "xdotool", "click", "1");
      await desktop.waitForPanelHidden();
    },
  );
  panelWatch.stop();

  const plainMs = await plainWindowBaseline(desktop);

  console.log(
    `tray_click_to_focused_panel: median ${kelpaMs.toFixed(1)} ms (target < 50 ms); ` +
      `baseline xdotool map+activate of a plain window ${plainMs.toFixed(1)} ms; ratio ${(kelpaMs / plainMs).toFixed(2)}`,
  );
} finally {
  await desktop.stop();
}
