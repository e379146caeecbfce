#!/usr/bin/env bash
# Writes PNG screenshots of the panel (onboarding, daily note, library, a
# library note, settings, the composer and a delete dialog), light and dark, to
# screenshots/.
#
# With the desktop build present (build/src/lib/gtk/page-host, from
# scripts/build.sh) the real page runs in WebKitGTK with the real commands over
# a sample notebook, under Xvfb. Otherwise, or with --chromium, the built page
# runs in Debian's Chromium with a stand-in bridge.
set -euo pipefail
cd "$(dirname "$0")/.."

PAGE_HOST=build/src/lib/gtk/page-host
if [ "${1:-}" != "--chromium" ] && [ -x "$PAGE_HOST" ]; then
  export NO_AT_BRIDGE=1
  node scripts/screenshots/capture-webkit.mjs "$PAGE_HOST" screenshots
  exit
fi

if ! command -v chromium >/dev/null 2>&1; then
  echo "screenshots need the desktop build (scripts/build.sh) or Debian's chromium" >&2
  exit 1
fi
(cd ui && npx vite build --logLevel warn)
node scripts/screenshots/capture.mjs ui/dist screenshots
