// Programs the end-to-end tests start: their output kept, stopped politely
// (then for good after five seconds), and every one still running killed
// when the test process exits. A program started as a `group` leader is
// stopped with all it started (dbus-run-session, sway).
import { spawn } from "node:child_process";

const running = new Map();
process.once("exit", () => {
  for (const [child, group] of running) signal(child, group, "SIGKILL");
});

function signal(child, group, name) {
  try {
    if (group) process.kill(-child.pid, name);
    else child.kill(name);
  } catch {
    // already gone
  }
}

// Tracks a child spawned elsewhere until it exits; answers its exit.
export function track(child, { group = false } = {}) {
  running.set(child, group);
  return new Promise((done) =>
    child.once("exit", (code, signalName) => {
      running.delete(child);
      done({ code, signal: signalName });
    }),
  );
}

export function startProcess(command, args, options = {}, { group = false } = {}) {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options, detached: group });
  const output = { out: "", err: "" };
  child.stdout?.on("data", (chunk) => (output.out += chunk));
  child.stderr?.on("data", (chunk) => (output.err += chunk));
  const exited = track(child, { group });
  return { child, output, exited, group };
}

export async function stopProcess(started) {
  if (!started || started.child.exitCode !== null || started.child.signalCode !== null) return;
  signal(started.child, started.group, "SIGTERM");
  const timer = setTimeout(() => signal(started.child, started.group, "SIGKILL"), 5000);
  await started.exited;
  clearTimeout(timer);
}
