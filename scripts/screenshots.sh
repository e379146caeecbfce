#!/usr/bin/env bash
# Writes PNG screenshots of the panel (onboarding, daily note, library, a
# library note, settings, the composer and a delete dialog), light and dark, to
# screenshots/.
#
# With the desktop build present (scripts/build.sh) the real kelpa runs on a
# private desktop under Xvfb, its panel shown from the tray, over a sample
# notebook (--page-host: the same page in a plain window instead). Otherwise,
# or with --chromium, the built page runs in Debian's Chromium with a stand-in
# bridge.
set -euo pipefail
cd "$(dirname "$0")/.."

KELPA=build/bin/kelpa
PAGE_HOST=build/bin/page-host
export NO_AT_BRIDGE=1
case "${1:-}" in
  --chromium) ;;
  --page-host)
    exec node scripts/screenshots/capture_webkit.mjs "$PAGE_HOST" screenshots ;;
  *)
    if [ -x "$KELPA" ]; then exec node scripts/screenshots/capture_webkit.mjs "$KELPA" screenshots; fi
    if [ -x "$PAGE_HOST" ]; then exec node scripts/screenshots/capture_webkit.mjs "$PAGE_HOST" screenshots; fi ;;
esac

if ! command -v chromium >/dev/null 2>&1; then
  echo "screenshots need the desktop build (scripts/build.sh) or Debian's chromium" >&2
  exit 1
fi
(cd ui && npx vite build --logLevel warn)
node scripts/screenshots/capture.mjs ui/dist screenshots
