import { fileURLToPath } from "node:url";
import { resolve } from "node:path";
import { build, type Plugin } from "vite";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

const RUNTIME_ENTRY = fileURLToPath(new URL("./bridge/runtimeMain.ts", import.meta.url));

export const RUNTIME_FILE = "runtime.js";

// The runtime the native shell injects at document start (bridge/runtimeScript.ts)
// is not part of the page's bundle: it runs before the page, as a classic
// script, so it is built on its own as one self-contained function and written
// beside index.html as runtime.js, a fixed name the shell loads it by.
export async function buildRuntimeScript(outDir: string): Promise<void> {
  await build({
    configFile: false,
    logLevel: "warn",
    build: {
      outDir,
      emptyOutDir: false,
      copyPublicDir: false,
      lib: { entry: RUNTIME_ENTRY, formats: ["iife"], name: "kelpaRuntime", fileName: () => RUNTIME_FILE },
    },
  });
}

function runtimeScript(): Plugin {
  let outDir = "";
  return {
    name: "kelpa-runtime-script",
    apply: "build",
    configResolved(config) {
      outDir = resolve(config.root, config.build.outDir);
    },
    async closeBundle() {
      await buildRuntimeScript(outDir);
    },
  };
}

// The built page is compiled into the executable: one index.html, the script
// of the first screen, the chunks of the screens it loads later (the library,
// the settings), one stylesheet, all with content-hashed
// names under /assets/, and runtime.js.
export default defineConfig({
  plugins: [react(), runtimeScript()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    cssCodeSplit: false,
    modulePreload: false,
    assetsInlineLimit: 100000,
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./testing/setup.ts"],
    include: ["{app,bridge,shared,editor,library,conflicts,settings,testing,styles}/**/*.test.{ts,tsx}"],
  },
});
