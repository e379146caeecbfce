// Memory, descriptors and threads of a program and every process it started
// (the web view's web and network processes), read from /proc.
import { readFileSync, readdirSync } from "node:fs";
import { commandOf, descendantsOf } from "../../e2e/lib/processes.mjs";

const MIB = 1024;

// A process's proportional set size in MiB, split as smaps_rollup splits it:
// anonymous pages, shared memory (the web view's buffers) and file-backed
// pages (libraries, fonts: they come and go with the page cache, not with
// what the program holds). null once the process has ended.
export function memoryOf(pid) {
  let text;
  try {
    text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  } catch {
    return null;
  }
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? 0) / MIB;
  const anon = field("Pss_Anon");
  const shmem = field("Pss_Shmem");
  return { pss: field("Pss"), anon, shmem, file: field("Pss_File"), held: anon + shmem };
}

function countEntries(folder) {
  try {
    return readdirSync(folder).length;
  } catch {
    return 0;
  }
}

// What a process is, for a report: "kelpa", "WebKitWebProcess", ...
export function nameOf(pid) {
  const command = commandOf(pid);
  const program = command.find((part) => /WebKit\w+Process/.test(part)) ?? command[0] ?? String(pid);
  return program.split("/").pop();
}

// One sample of `pid` and its descendants: each process's memory, open
// descriptors and threads. Sandbox helpers (bwrap, xdg-dbus-proxy) are kept:
// they belong to the program's cost too.
export function sampleTree(pid) {
  return [pid, ...descendantsOf(pid)]
    .map((id) => ({ pid: id, name: nameOf(id), memory: memoryOf(id), fds: countEntries(`/proc/${id}/fd`), threads: countEntries(`/proc/${id}/task`) }))
    .filter((process) => process.memory !== null);
}

// The least-squares slope of ys over xs (growth per unit of x).
export function slope(xs, ys) {
  const n = xs.length;
  if (n < 2) return 0;
  const mx = xs.reduce((a, b) => a + b, 0) / n;
  const my = ys.reduce((a, b) => a + b, 0) / n;
  let num = 0;
  let den = 0;
  for (let i = 0; i < n; i++) {
    num += (xs[i] - mx) * (ys[i] - my);
    den += (xs[i] - mx) ** 2;
  }
  return den === 0 ? 0 : num / den;
}
