#!/usr/bin/env bash
# Writes PNG screenshots of the panel (onboarding, daily note, library, a
# library note, settings, the composer and a delete dialog), light and dark, to
# screenshots/. The built page runs in Debian's Chromium at the panel's size
# with a stand-in native bridge holding a small sample notebook.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v chromium >/dev/null 2>&1; then
  echo "screenshots need Debian's chromium (apt-get install chromium)" >&2
  exit 1
fi

(cd ui && npx vite build --logLevel warn)
node scripts/screenshots/capture.mjs ui/dist screenshots
