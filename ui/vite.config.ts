import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The built page is compiled into the executable: one index.html, one script
// and one stylesheet, with content-hashed names under /assets/.
export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    cssCodeSplit: false,
    modulePreload: false,
    assetsInlineLimit: 100000,
    rollupOptions: {
      output: { inlineDynamicImports: true },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./test-setup.ts"],
    include: ["{app,editor,library,settings,styles}/**/*.test.{ts,tsx}"],
  },
});
