// Timing a window from a request to being mapped and focused, as the tray
// benchmarks measure it: one long-running xev per window sees its MapNotify
// and FocusIn, and each round's time is from the request to both.
import { spawn } from "node:child_process";
import { performance } from "node:perf_hooks";

import { sleep } from "../../e2e/lib/desktop.mjs";

export const ROUNDS = 15;

// Watches a window's map and focus events; `next()` resolves at the time the
// window is both mapped and focused after the call.
export function watch(desktop, window) {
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

export function run(desktop, command, ...args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env: desktop.env, stdio: "ignore" });
    child.once("exit", (code) => (code === 0 ? resolve() : reject(new Error(`${command} exited ${code}`))));
  });
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

export async function timeRounds(watcher, show, hide) {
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

// The same measure for a plain X window that xdotool maps and activates:
// what any window costs the X server and the window manager.
export async function plainWindowBaseline(desktop) {
  const other = await desktop.openOtherWindow("baseline-window");
  await run(desktop, "xdotool", "windowunmap", "--sync", other.window);
  const plainWatch = watch(desktop, other.window);
  await plainWatch.ready;
  const ms = await timeRounds(
    plainWatch,
    () => run(desktop, "xdotool", "windowmap", "--sync", other.window, "windowactivate", other.window),
    () => run(desktop, "xdotool", "windowunmap", "--sync", other.window),
  );
  plainWatch.stop();
  return ms;
}
