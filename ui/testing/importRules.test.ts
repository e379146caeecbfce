// The page's folders are layers: bridge/ (the way to the native half) at the
// bottom, shared/ above it, the features (editor/, library/, conflicts/,
// settings/) above that, and app/ wiring them together on top. A feature that
// reached into app/ or into another feature would tie the two together again,
// so every relative import of the lower folders is checked here.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const UI = resolve(dirname(fileURLToPath(import.meta.url)), "..");

// The folders each folder's modules may import from, besides their own.
// Tests may also use testing/, whose fakes import only bridge/ and shared/;
// testing/ builds the runtime script the way the page's build does.
const ALLOWED: Record<string, readonly string[]> = {
  bridge: [],
  shared: ["bridge"],
  editor: ["bridge", "shared"],
  library: ["bridge", "shared"],
  conflicts: ["bridge", "shared"],
  settings: ["bridge", "shared"],
  testing: ["bridge", "shared", "vite.config"],
};

const SOURCE = /\.(ts|tsx)$/;
const TEST = /\.test\.(ts|tsx)$/;
const IMPORT =
  /(?:^|\s)(?:import|export)\s[^;]*?from\s*["'](\.{1,2}\/[^"']+)["']|import\s*\(?\s*["'](\.{1,2}\/[^"']+)["']/g;
// This file's own cases below are strings that look like imports.
const THIS_FILE = "testing/importRules.test.ts";

function sourcesUnder(folder: string): string[] {
  return readdirSync(join(UI, folder), { recursive: true, encoding: "utf8" })
    .filter((file) => SOURCE.test(file))
    .map((file) => join(folder, file))
    .filter((file) => file !== THIS_FILE);
}

export function relativeImports(text: string): string[] {
  return [...text.matchAll(IMPORT)].map((match) => match[1] ?? match[2]);
}

// The top folder an import lands in, or null when it leaves ui/.
function folderOf(fromFile: string, specifier: string): string | null {
  const target = relative(UI, resolve(UI, dirname(fromFile), specifier));
  if (target.startsWith("..")) return null;
  return target.split("/")[0];
}

export function forbiddenImports(file: string, text: string): string[] {
  const own = file.split("/")[0];
  const allowed = new Set([own, ...ALLOWED[own], ...(TEST.test(file) ? ["testing"] : [])]);
  return relativeImports(text)
    .filter((specifier) => {
      const folder = folderOf(file, specifier);
      return folder === null || !allowed.has(folder);
    })
    .map((specifier) => `${file} imports ${specifier}`);
}

test.each(Object.keys(ALLOWED))("%s/ imports only what its layer allows", (folder) => {
  const violations = sourcesUnder(folder).flatMap((file) =>
    forbiddenImports(file, readFileSync(join(UI, file), "utf8")),
  );
  expect(violations).toEqual([]);
});

// The scan itself must see the forms of import the page uses, or the rule
// above would pass by seeing nothing.
test.each([
  ["library/A.tsx", 'import { App } from "../app/App";', ["library/A.tsx imports ../app/App"]],
  ["editor/a.ts", 'import type { X } from "../settings/x";', ["editor/a.ts imports ../settings/x"]],
  ["settings/a.ts", 'export { y } from "../library/y";', ["settings/a.ts imports ../library/y"]],
  ["shared/a.ts", 'const m = import("../editor/m");', ["shared/a.ts imports ../editor/m"]],
  ["bridge/a.ts", 'import {\n  a,\n  b,\n} from "../shared/a";', ["bridge/a.ts imports ../shared/a"]],
  ["library/a.ts", 'import { fake } from "../testing/fakeNotebook";', ["library/a.ts imports ../testing/fakeNotebook"]],
  ["library/a.test.ts", 'import { fake } from "../testing/fakeNotebook";', []],
  ["library/a.ts", 'import "../../outside/x";', ["library/a.ts imports ../../outside/x"]],
  ["library/a.ts", 'import { x } from "./x";\nimport { y } from "../bridge/y";\nimport { z } from "../shared/z";', []],
  ["library/a.ts", 'import { useState } from "react";', []],
])("%s with %j reports %j", (file, text, expected) => {
  expect(forbiddenImports(file, text)).toEqual(expected);
});
