#!/usr/bin/env bash
# The page's editor in a real engine: builds the browser-test harness and runs
# ui/e2e-browser/*.browser.test.mjs in Debian's Chromium, headless.
set -euo pipefail
cd "$(dirname "$0")/../../ui"
echo "== page tests in Chromium"
npx vite build -c e2e-browser/vite.config.ts
node --test e2e-browser/
