// Tray click to panel on screen with the focus: the median time from the
// click to the panel's window being mapped and focused, beside the same
// measure for a plain X window mapped and activated by xdotool (what any
// window costs the X server and the window manager). Target: under 50 ms.
//
// Both sides start one xdotool process and see the window's MapNotify and
// FocusIn through one long-running xev, so that overhead sits on both sides.
import { spawn } from "node:child_process";
import { performance } from "node:perf_hooks";

import { sleep, startDesktop, waitFor } from "../e2e/lib/desktop.mjs";

const ROUNDS = 15;

// Watches a window's map and focus events; `next()` resolves at the time the
// window is both mapped and focused after the call.
function watch(desktop, window) {
  // xev buffers its output when it goes to a pipe; stdbuf makes it line by line.
  const xev = spawn("stdbuf", ["-oL", "xev", "-id", window, "-event", "structure", "-event", "focus"], {
    env: desktop.env,
    stdio: ["ignore", "pipe", "ignore"],
  });
  let mapped = false;
  let focused = false;
  let waiting = null;
  let buffer = "";
  let event = "";
  xev.stdout.on("data", (chunk) => {
    const now = performance.now();
    buffer += chunk;
    const lines = buffer.split("\n");
    buffer = lines.pop();
    // An event is a header line ("MapNotify event, ...") and indented lines
    // with its details ("    mode NotifyNormal, detail NotifyInferior").
    for (const line of lines) {
      if (/^\S/.test(line)) event = line.split(" ")[0];
      if (event === "MapNotify") mapped = true;
      else if (event === "UnmapNotify") mapped = false;
      else if (event === "FocusIn") focused = true;
      // Focus moving to a child of the window stays inside it.
      else if (event === "FocusOut" && /detail /.test(line) && !/detail NotifyInferior/.test(line)) focused = false;
      if (waiting && mapped && focused) {
        waiting(now);
        waiting = null;
      }
    }
  });
  return {
    ready: sleep(300), // xev selects its events before it prints anything
    next() {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`window ${window} was not mapped and focused in 10 s`)), 10000);
        waiting = (time) => {
          clearTimeout(timer);
          resolve(time);
        };
      });
    },
    stop() {
      xev.kill("SIGTERM");
    },
  };
}

function run(desktop, command, ...args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env: desktop.env, stdio: "ignore" });
    child.once("exit", (code) => (code === 0 ? resolve() : reject(new Error(`${command} exited ${code}`))));
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function timeRounds(watcher, show, hide) {
  const times = [];
  for (let round = 0; round < ROUNDS; round++) {
    const shown = watcher.next();
    const start = performance.now();
    await show();
    times.push((await shown) - start);
    await hide();
    await sleep(60);
  }
  return median(times);
}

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

  const other = await desktop.openOtherWindow("baseline-window");
  await run(desktop, "xdotool", "windowunmap", "--sync", other.window);
  const plainWatch = watch(desktop, other.window);
  await plainWatch.ready;
  const plainMs = await timeRounds(
    plainWatch,
    () => run(desktop, "xdotool", "windowmap", "--sync", other.window, "windowactivate", other.window),
    () => run(desktop, "xdotool", "windowunmap", "--sync", other.window),
  );
  plainWatch.stop();

  console.log(
    `tray_click_to_focused_panel: median ${kelpaMs.toFixed(1)} ms (target < 50 ms); ` +
      `baseline xdotool map+activate of a plain window ${plainMs.toFixed(1)} ms; ratio ${(kelpaMs / plainMs).toFixed(2)}`,
  );
} finally {
  await desktop.stop();
}
