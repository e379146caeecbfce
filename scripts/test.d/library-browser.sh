#!/usr/bin/env bash
# The library sidebar in a real engine (Debian's Chromium, headless) with the
# real stylesheet: a long library scrolls without gaps and finds its rows.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --test ui/library/browser/
