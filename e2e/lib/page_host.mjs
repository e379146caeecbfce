// Starts kelpa's page through WebKitWebDriver: in page-host (the web view in a
// plain window) or in another program given by KELPA_PAGE_BINARY.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Session, startDriver } from "./webdriver.mjs";
import { childrenOf, commandOf, descendantsOf, isAlive, signalProcess } from "./processes.mjs";
import { sleep } from "./wait.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const BUILD = process.env.KELPA_BUILD_DIR ?? join(root, "build");
export const PAGE_HOST = join(BUILD, "bin/page-host");
export const KELPA_INVOKE = join(BUILD, "bin/kelpa-invoke");

// A fresh home folder with its XDG folders inside, removed by `remove`.
export function makeHome(prefix = "kelpa-e2e-") {
  const home = mkdtempSync(join(tmpdir(), prefix));
  for (const dir of [".local/share", ".cache", ".config"]) mkdirSync(join(home, dir), { recursive: true });
  return {
    home,
    env: {
      HOME: home,
      XDG_DATA_HOME: join(home, ".local/share"),
      XDG_CACHE_HOME: join(home, ".cache"),
      XDG_CONFIG_HOME: join(home, ".config"),
    },
    // WebKit's helper processes may still be writing caches as they end.
    remove: () => rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }),
  };
}



// One running page: the driver, the session and the program's process id.
// `desktop` is what startXvfb gave.
export async function openPage({ desktop, home, args = [], binary = PAGE_HOST }) {
  const env = { ...process.env, ...desktop.env, ...home.env, NO_AT_BRIDGE: "1" };
  delete env.WAYLAND_DISPLAY;
  const driver = await startDriver(env);
  let session;
  try {
    session = await Session.create(driver, binary, ["--automation", ...args]);
  } catch (failure) {
    await driver.stop();
    throw new Error(`${failure.message}\n${driver.log()}`);
  }
  const pid = childrenOf(driver.pid).find((candidate) => commandOf(candidate)[0] === binary);
  return {
    session,
    pid,
    driver,
    async close() {
      const tree = pid ? [pid, ...descendantsOf(pid)] : [];
      await session.delete();
      if (pid && childrenOf(driver.pid).includes(pid)) signalProcess(pid, "SIGTERM");
      // Wait for the program and its WebKit processes, which may still be
      // writing into the home folder.
      const deadline = Date.now() + 10000;
      while (tree.some(isAlive) && Date.now() < deadline) await sleep(50);
      for (const id of tree.filter(isAlive)) signalProcess(id, "SIGKILL");
      await driver.stop();
    },
  };
}
