// The page's web view against a bare WebKitGTK window, each figure beside a
// baseline measured in the same run:
//  1. 8 MiB of pasted-image bytes reaching the command dispatcher through
//     invokeWithBytes, vs a plain fetch POST of the same bytes to the page's
//     own scheme (target: at most 2x). Beside it, the whole paste as the
//     web view runs it: the engine leaves the clipboard's image at a blob:
//     address, the page reads it back and stores it, until the file is on
//     disk beside its note. And the paste as the editor now runs it: the
//     native side takes the image off the X clipboard (8 MiB offered as
//     image/png by xclip) and stores it, until the file is on disk
//     (target: at most 2x the plain fetch POST).
//  2. Launch until the page's first message to the native side, vs a bare
//     WebKitGTK window whose one-line page posts one message (target 1.15x).
//  3. Memory (PSS of the program and all its WebKit child processes) once
//     the page has loaded, vs the same bare window (target 1.15x).
//  4. Launch until today's note is editable with the caret in it, beside the
//     bare window's launch to its first message. The program is started by
//     WebKitWebDriver here (the page has no other way to say the note is
//     ready), so the figure includes the driver's session set-up.
// Run: node bench/page_view_bench.mjs   (needs build/ with page-host; ONLY=upload
// or ONLY=launch runs one part)
import { spawn } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { BUILD, PAGE_HOST, makeHome, openPage } from "../e2e/lib/page_host.mjs";
import { descendantsOf } from "../e2e/lib/processes.mjs";
import { startXvfb } from "../e2e/lib/xvfb.mjs";
import { sleep } from "../e2e/lib/wait.mjs";
import { Session, startDriver } from "../e2e/lib/webdriver.mjs";

const BARE = join(BUILD, "bin/bare-webview");
const ROUNDS = Number(process.env.ROUNDS ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ratio = (value, base) => (value / base).toFixed(2);

function report(name, value, unit, baseName, base, target) {
  const within = value / base <= target ? "within" : "ABOVE";
  console.log(
    `${name}: ${value.toFixed(1)} ${unit} vs ${baseName} ${base.toFixed(1)} ${unit} = ${ratio(value, base)}x ` +
      `(target <= ${target}x, ${within})`,
  );
}

async function uploadBench(desktop) {
  const home = makeHome("kelpa-bench-");
  const notes = join(home.home, "notebook", "notes");
  mkdirSync(notes, { recursive: true });
  const page = await openPage({ desktop, home, args: ["--clipboard"] });
  try {
    const { fetchTimes, invokeTimes, pasteTimes, readTimes, answer } = await page.session.evaluate(
      `const bytes = new Uint8Array(8 * 1024 * 1024);
       for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) & 255;
       const fetchTimes = [], invokeTimes = [];
       let answer;
       const pasteTimes = [], readTimes = [];
       const pasted = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
       for (let round = 0; round < args[0]; round++) {
         let start = performance.now();
         // What the editor does with a pasted blob: image.
         const response = await fetch(pasted);
         const read = new Uint8Array(await response.arrayBuffer());
         readTimes.push(performance.now() - start);
         await window.__kelpa.invokeWithBytes('save_pasted_image',
           { noteFilePath: args[1], mimeType: response.headers.get('Content-Type') }, 'bytes', read);
         pasteTimes.push(performance.now() - start);
         start = performance.now();
         await (await fetch('kelpa://localhost/', { method: 'POST', body: bytes })).arrayBuffer();
         fetchTimes.push(performance.now() - start);
         start = performance.now();
         try {
           // An empty note path: the bytes are decoded and dispatched, and the
           // operation refuses at once, so no disk write is timed.
           await window.__kelpa.invokeWithBytes('save_pasted_image', { noteFilePath: '' }, 'bytes', bytes);
           answer = 'saved';
         } catch (failure) {
           answer = failure.message;
         }
         invokeTimes.push(performance.now() - start);
       }
       return { fetchTimes, invokeTimes, pasteTimes, readTimes, answer };`,
      [ROUNDS + 1, join(notes, "bench.md")],
    );
    if (answer.startsWith("Invalid arguments")) throw new Error(`the upload did not reach the command: ${answer}`);
    // The first round warms both paths up.
    report("8 MiB invokeWithBytes to the dispatcher", median(invokeTimes.slice(1)), "ms",
      "plain fetch POST", median(fetchTimes.slice(1)), 2);
    const stored = readdirSync(join(notes, "bench.assets"));
    if (stored.length !== ROUNDS + 1 || statSync(join(notes, "bench.assets", stored[0])).size !== 8 * 1024 * 1024) {
      throw new Error(`the pasted images did not all reach the disk whole: ${stored.join(", ")}`);
    }
    report("8 MiB blob: image pasted to a file beside its note", median(pasteTimes.slice(1)), "ms",
      "plain fetch POST", median(fetchTimes.slice(1)), 2);
    // Where the paste's time goes: the engine keeps the clipboard's image
    // only behind its blob: address, and reading it back costs about as
    // much as sending it on; no route takes a Blob body whole.
    console.log(
      `  of which reading the blob: image back into bytes: ${median(readTimes.slice(1)).toFixed(1)} ms ` +
        `(${ratio(median(readTimes.slice(1)), median(fetchTimes.slice(1)))}x the plain fetch POST)`,
    );
    await clipboardPasteBench(desktop, page, home);
  } finally {
    await page.close();
    home.remove();
  }
}

// The same bytes as above, offered on the X clipboard by xclip.
async function clipboardPasteBench(desktop, page, home) {
  const notes = join(home.home, "notebook", "notes");
  const offered = join(home.home, "clipboard.png");
  const bytes = new Uint8Array(8 * 1024 * 1024);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) & 255;
  writeFileSync(offered, bytes);
  const env = { ...process.env, ...desktop.env };
  const xclip = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", "image/png", "-i", offered], {
    env,
    stdio: "ignore",
  });
  try {
    for (let tries = 0; ; tries++) {
      const targets = await new Promise((resolve) => {
        const probe = spawn("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { env });
        let text = "";
        probe.stdout.on("data", (chunk) => (text += chunk));
        probe.once("close", () => resolve(text));
      });
      if (targets.includes("image/png")) break;
      if (tries > 100) throw new Error("xclip did not offer the image");
      await sleep(50);
    }
    const { clipboardTimes, fetchTimes } = await page.session.evaluate(
      `const bytes = new Uint8Array(8 * 1024 * 1024);
       for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) & 255;
       const clipboardTimes = [], fetchTimes = [];
       for (let round = 0; round < args[0]; round++) {
         let start = performance.now();
         await window.__kelpa.invoke('save_clipboard_image', { noteFilePath: args[1] });
         clipboardTimes.push(performance.now() - start);
         start = performance.now();
         await (await fetch('kelpa://localhost/', { method: 'POST', body: bytes })).arrayBuffer();
         fetchTimes.push(performance.now() - start);
       }
       return { clipboardTimes, fetchTimes };`,
      [ROUNDS + 1, join(notes, "clip.md")],
    );
    const stored = readdirSync(join(notes, "clip.assets"));
    const whole = stored.filter((name) => readFileSync(join(notes, "clip.assets", name)).equals(Buffer.from(bytes)));
    if (stored.length !== ROUNDS + 1 || whole.length !== stored.length) {
      throw new Error(`the clipboard's images did not all reach the disk whole: ${stored.map((name) => `${name} (${statSync(join(notes, "clip.assets", name)).size} bytes)`).join(", ")}`);
    }
    report("8 MiB clipboard image stored natively (X clipboard to file)", median(clipboardTimes.slice(1)), "ms",
      "plain fetch POST", median(fetchTimes.slice(1)), 2);
  } finally {
    xclip.kill("SIGTERM");
  }
}

function pss(pid) {
  let total = 0;
  for (const id of [pid, ...descendantsOf(pid)]) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${id}/smaps_rollup`, "utf8"));
      if (match) total += Number(match[1]);
    } catch {
      // the process ended meanwhile
    }
  }
  return total / 1024;
}

// Starts `binary`, waits for its "page-message" line, lets it settle and
// reads its memory; returns the wall time to the message and the PSS in MiB.
async function launch(binary, env) {
  const started = performance.now();
  const child = spawn(binary, [], { env, stdio: ["ignore", "pipe", "ignore"] });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  try {
    const ms = await new Promise((resolve, reject) => {
      let text = "";
      child.stdout.on("data", (chunk) => {
        text += chunk;
        if (text.includes("page-message")) resolve(performance.now() - started);
      });
      child.once("exit", (code) => reject(new Error(`${binary} ended (${code}) before its page spoke`)));
      setTimeout(() => reject(new Error(`${binary}: no page message in 30 s`)), 30000).unref();
    });
    await sleep(1500);
    return { ms, mib: pss(child.pid) };
  } finally {
    child.kill("SIGTERM");
    await exited;
  }
}

async function launchBench(desktop) {
  const home = makeHome("kelpa-bench-");
  const env = { ...process.env, ...desktop.env, ...home.env, NO_AT_BRIDGE: "1" };
  try {
    await launch(PAGE_HOST, env); // first start creates the website data folder
    await launch(BARE, env);
    const app = [];
    const bare = [];
    for (let round = 0; round < ROUNDS; round++) {
      app.push(await launch(PAGE_HOST, env));
      bare.push(await launch(BARE, env));
    }
    report("launch to the page's first message", median(app.map((r) => r.ms)), "ms",
      "bare WebKitGTK window", median(bare.map((r) => r.ms)), 1.15);
    report("memory (PSS, all processes) after load", median(app.map((r) => r.mib)), "MiB",
      "bare WebKitGTK window", median(bare.map((r) => r.mib)), 1.15);
  } finally {
    home.remove();
  }
}

function localDateKey(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

// Milliseconds from asking the driver for a session (which starts page-host)
// until today's note is editable with the caret in it, as the page's own
// clock tells.
async function launchToEditable(env) {
  const driver = await startDriver(env);
  let session;
  try {
    const started = Date.now();
    session = await Session.create(driver, PAGE_HOST, ["--automation"]);
    await session.setTimeouts({ script: 30000 });
    const editableAt = await session.evaluate(
      `return new Promise((resolve) => {
         const poll = () => {
           const host = document.querySelector(".tiptap-editor-host");
           const content = document.querySelector(".tiptap-content");
           const ready = host && content && !host.classList.contains("is-loading") && content.isContentEditable &&
             document.activeElement === content && getSelection().rangeCount > 0;
           if (ready) resolve(performance.timeOrigin + performance.now());
           else requestAnimationFrame(poll);
         };
         poll();
       });`,
    );
    return editableAt - started;
  } finally {
    await session?.delete();
    await driver.stop();
  }
}

async function editableBench(desktop) {
  const home = makeHome("kelpa-bench-");
  const notebook = join(home.home, "notebook");
  mkdirSync(join(notebook, "daily"), { recursive: true });
  mkdirSync(join(notebook, "notes"), { recursive: true });
  writeFileSync(join(notebook, "daily", `${localDateKey()}.md`), "# Today\n\nA first line.\n");
  const env = { ...process.env, ...desktop.env, ...home.env, NO_AT_BRIDGE: "1" };
  delete env.WAYLAND_DISPLAY;
  try {
    // The settings are stored once, in the home's website data, as a user
    // who has picked a notebook starts with them.
    const page = await openPage({ desktop, home });
    try {
      await page.session.execute("localStorage.setItem('kelpa.settings.v1', arguments[0]);", [
        JSON.stringify({ notebookPath: notebook }),
      ]);
    } finally {
      await page.close();
    }
    await launch(BARE, env);
    const app = [];
    const bare = [];
    for (let round = 0; round < ROUNDS; round++) {
      app.push(await launchToEditable(env));
      bare.push((await launch(BARE, env)).ms);
    }
    console.log(
      `launch to today's note editable (started by WebKitWebDriver): ${median(app).toFixed(1)} ms ` +
        `vs bare WebKitGTK window to its first message ${median(bare).toFixed(1)} ms = ${ratio(median(app), median(bare))}x`,
    );
  } finally {
    home.remove();
  }
}

const desktop = await startXvfb();
try {
  if (process.env.ONLY !== "launch") await uploadBench(desktop);
  if (process.env.ONLY !== "upload") {
    await launchBench(desktop);
    await editableBench(desktop);
  }
} finally {
  await desktop.stop();
}
