// A private X display for one test file: Xvfb picks a free display number
// itself (-displayfd), so parallel runs never collide.
import { spawn } from "node:child_process";

export async function startXvfb({ width = 1280, height = 800 } = {}) {
  const server = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp", "-noreset"],
    { stdio: ["ignore", "ignore", "pipe", "pipe"] },
  );
  const display = await new Promise((resolve, reject) => {
    let text = "";
    let errors = "";
    server.stderr.on("data", (chunk) => (errors += chunk));
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    server.on("exit", (code) => reject(new Error(`Xvfb ended (${code}): ${errors}`)));
    setTimeout(() => reject(new Error("Xvfb did not start")), 20000).unref();
  });
  return {
    display,
    async stop() {
      if (server.exitCode !== null) return;
      const ended = new Promise((resolve) => server.once("exit", resolve));
      server.kill("SIGTERM");
      await ended;
    },
  };
}
