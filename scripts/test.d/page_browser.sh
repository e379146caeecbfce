#!/usr/bin/env bash
# The page in a real engine (Debian's Chromium, headless): the editor's typing,
# input rules, paste and value contract, and the library sidebar with the real
# stylesheet. Runs ui/browser/*.browser.test.mjs; each builds its own page.
set -euo pipefail
cd "$(dirname "$0")/../../ui"
echo "== page tests in Chromium"
node --test browser/
