// A private X display and session bus for one test file. Xvfb picks a free
// display number itself (-displayfd), so parallel runs never collide. The
// session bus and the runtime folder live as long as the display, so the
// accessibility bus that WebKit finds through them stays valid from one
// launch of the program to the next.
import { spawn } from "node:child_process";
import { chmodSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

function readLine(stream, what, child) {
  return new Promise((resolve, reject) => {
    let text = "";
    stream.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    child.on("exit", (code) => reject(new Error(`${what} ended (${code})`)));
    setTimeout(() => reject(new Error(`${what} did not start`)), 20000).unref();
  });
}

async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGTERM");
  await ended;
}

// Keys come from xdotool, pressed and released a moment apart; on a loaded
// machine that moment can outlast the server's repeat delay, and the server
// then types the key again. Nobody holds a key down here: repeat is off.
export const NO_KEY_REPEAT = ["-ardelay", "3600000", "-arinterval", "3600000"];

export async function startXvfb({ width = 1280, height = 800 } = {}) {
  const server = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp", "-noreset", ...NO_KEY_REPEAT],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] },
  );
  const display = `:${await readLine(server.stdio[3], "Xvfb", server)}`;

  const runtimeDir = mkdtempSync(join(tmpdir(), "kelpa-run-"));
  chmodSync(runtimeDir, 0o700);
  const bus = spawn(
    "dbus-daemon",
    ["--session", "--nofork", "--nopidfile", `--address=unix:path=${join(runtimeDir, "bus")}`, "--print-address=1"],
    { stdio: ["ignore", "pipe", "ignore"], env: { ...process.env, DISPLAY: display, XDG_RUNTIME_DIR: runtimeDir } },
  );
  const busAddress = await readLine(bus.stdout, "dbus-daemon", bus);

  return {
    display,
    env: { DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: busAddress, XDG_RUNTIME_DIR: runtimeDir },
    async stop() {
      await stop(bus);
      await stop(server);
      rmSync(runtimeDir, { recursive: true, force: true });
    },
  };
}
