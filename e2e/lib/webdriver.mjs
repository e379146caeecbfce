// A small WebDriver client for WebKitWebDriver: enough to start kelpa's page
// under automation and drive it through plain HTTP requests.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { waitFor } from "./wait.mjs";

export const DRIVER = "/usr/bin/WebKitWebDriver";

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}


export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? JSON.stringify(value)}`);
    this.error = value?.error;
  }
}

// Starts WebKitWebDriver with `env` (DISPLAY, HOME, ... are inherited by the
// program it launches). `prefix` runs it through another command, for
// instance setpriv to run it and the app as another user; that command must
// exec the driver, so that `pid` is the driver's own.
export async function startDriver(env, { prefix = [] } = {}) {
  const port = await freePort();
  const [command, ...args] = [...prefix, DRIVER, `--port=${port}`, "--host=127.0.0.1"];
  const child = spawn(command, args, {
    env,
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  child.stderr.on("data", (chunk) => (log += chunk));
  const base = `http://127.0.0.1:${port}`;
  try {
    await waitFor(
      async () => {
        if (child.exitCode !== null) throw new Error(`WebKitWebDriver ended: ${log}`);
        try {
          return (await fetch(`${base}/status`)).ok;
        } catch {
          return false; // not listening yet
        }
      },
      { ms: 60000, interval: 50, what: "WebKitWebDriver to listen" },
    );
  } catch (error) {
    child.kill("SIGTERM");
    throw error;
  }
  return {
    base,
    pid: child.pid,
    log: () => log,
    async stop() {
      if (child.exitCode !== null) return;
      const ended = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await ended;
    },
  };
}

async function request(method, url, body) {
  const response = await fetch(url, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) throw new WebDriverError(response.status, parsed.value);
  return parsed.value;
}

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // Launches `binary` with `args` under automation; browserName "kelpa".
  static async create(driver, binary, args = ["--automation", "--background"]) {
    const value = await request("POST", `${driver.base}/session`, {
      capabilities: {
        alwaysMatch: {
          browserName: "kelpa",
          "webkitgtk:browserOptions": { binary, args },
        },
      },
    });
    return new Session(driver.base, value.sessionId);
  }

  url(path) {
    return `${this.base}/session/${this.id}${path}`;
  }

  execute(script, args = []) {
    return request("POST", this.url("/execute/sync"), { script, args });
  }

  // `script` gets the arguments and, last, the callback that ends it.
  executeAsync(script, args = []) {
    return request("POST", this.url("/execute/async"), { script, args });
  }

  // Runs `body` as an async function in the page and returns its result;
  // a rejection comes back as {error: message}.
  async run(body, args = []) {
    const script = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      (async (...args) => { ${body} })(...args).then(
        (value) => done({ value }),
        (failure) => done({ error: String(failure && failure.message !== undefined ? failure.message : failure),
                            isError: failure instanceof Error }));`;
    return this.executeAsync(script, args);
  }

  // Runs an async function body in the page; answers its value or throws its
  // failure.
  async evaluate(body, args = []) {
    const result = await this.run(body, args);
    if (result.error !== undefined) throw new Error(result.error);
    return result.value;
  }

  setTimeouts(timeouts) {
    return request("POST", this.url("/timeouts"), timeouts);
  }

  currentUrl() {
    return request("GET", this.url("/url"));
  }

  navigate(url) {
    return request("POST", this.url("/url"), { url });
  }

  async findElement(css) {
    const value = await request("POST", this.url("/element"), { using: "css selector", value: css });
    return value[ELEMENT];
  }

  click(element) {
    return request("POST", this.url(`/element/${element}/click`), {});
  }

  sendKeys(element, text) {
    return request("POST", this.url(`/element/${element}/value`), { text });
  }

  performActions(actions) {
    return request("POST", this.url("/actions"), { actions });
  }

  async screenshot() {
    return Buffer.from(await request("GET", this.url("/screenshot")), "base64");
  }

  async delete() {
    try {
      await request("DELETE", this.url(""));
    } catch {
      // the program may already be gone
    }
  }
}

export { waitFor };
