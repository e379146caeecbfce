// A desktop session a test runs as the unprivileged user (sway, KDE Plasma):
// the programs it starts as that user with the session's environment, kelpa
// among them, and its tools' answers.
import { execFile } from "node:child_process";

import { KELPA } from "./desktop.mjs";
import { asUser } from "./journey.mjs";
import { startProcess } from "./programs.mjs";

export class UserSession {
  constructor(dir, user, env) {
    this.dir = dir;
    this.user = user;
    this.env = env;
    this.processes = [];
    this.kelpas = [];
  }

  // Runs a tool as the user inside this session; answers its standard output.
  tool(command, args, { encoding = "utf8", env = {}, timeout = 15000 } = {}) {
    const [file, ...rest] = [...asUser(this.user), command, ...args];
    return new Promise((done, failed) => {
      execFile(file, rest, { env: { ...this.env, ...env }, timeout, maxBuffer: 32 << 20, encoding }, (error, stdout, stderr) => {
        if (error) failed(new Error(`${command} ${args.join(" ")}: ${stderr || error.message}`));
        else done(stdout);
      });
    });
  }

  // Started as process-group leaders, so that what each starts (XWayland,
  // WebKit's processes, KIO workers) is stopped with it. `input`: the
  // program's standard input is a pipe (process.child.stdin).
  start(command, args, extraEnv = {}, { input = false } = {}) {
    const [file, ...rest] = [...asUser(this.user), command, ...args];
    const stdio = [input ? "pipe" : "ignore", "pipe", "pipe"];
    const started = startProcess(file, rest, { env: { ...this.env, ...extraEnv }, stdio }, { group: true });
    this.processes.push(started);
    return started;
  }

  startKelpa(args = ["--background"], extraEnv = {}) {
    const kelpa = this.start(KELPA, args, extraEnv);
    this.kelpas.push(kelpa);
    return kelpa;
  }

  // Runs a second kelpa to its end; answers { code, signal, out, err }.
  async runKelpa(args = []) {
    const kelpa = this.start(KELPA, args);
    const ended = await kelpa.exited;
    return { ...ended, ...kelpa.output };
  }
}
