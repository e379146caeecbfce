#!/usr/bin/env bash
# End-to-end tests: the real kelpa under Xvfb with openbox and a tint2 tray.
# scripts/test.sh has built everything into build/ before this runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NO_AT_BRIDGE=1
node --test e2e/
