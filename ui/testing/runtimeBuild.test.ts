// @vitest-environment node
// The shipped runtime.js, as the page's build writes it: a classic script the
// native shell can inject before the page, with nothing left to import, that
// installs the runtime on the window it runs in.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Script, createContext } from "node:vm";
import { ORIGIN } from "../bridge/addresses";
import { COMMAND_ROUTE_PREFIX } from "../bridge/contract";
import { RUNTIME_FILE, buildRuntimeScript } from "../vite.config";

let outDir: string;
let source: string;

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), "kelpa-runtime-"));
  await buildRuntimeScript(outDir);
  source = readFileSync(join(outDir, RUNTIME_FILE), "utf8");
}, 60_000);

afterAll(() => rmSync(outDir, { recursive: true, force: true }));

test("it compiles as a classic script: no import or export is left in it", () => {
  expect(() => new Script(source)).not.toThrow();
});

test("run in a window with the message handler, it installs the runtime and reaches the native side", async () => {
  const posted: unknown[] = [];
  const fetched: string[] = [];
  const window: Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        kelpa: {
          postMessage: (message: unknown) => {
            posted.push(message);
            return Promise.resolve("null");
          },
        },
      },
    },
    fetch: (address: string) => {
      fetched.push(address);
      return Promise.resolve(new Response('["Noto Sans"]'));
    },
    addEventListener: () => {},
  };
  window.window = window;
  window.top = window;
  const context = createContext(window);
  new Script(source).runInContext(context);
  const runtime = window.__kelpa as {
    invoke(command: string, args: object): Promise<unknown>;
    listen(event: string, handler: () => void): () => void;
  };
  expect(Object.keys(window)).not.toContain("__kelpa");
  // The answer is an array made in the script's own realm, so compare its
  // contents as JSON.
  expect(JSON.stringify(await runtime.invoke("list_system_fonts", {}))).toBe('["Noto Sans"]');
  expect(fetched).toEqual([`${ORIGIN}${COMMAND_ROUTE_PREFIX}list_system_fonts`]);
  runtime.listen("kelpa://panel-opened", () => {});
  expect(posted).toEqual([{ kind: "listen", event: "kelpa://panel-opened" }]);
});
