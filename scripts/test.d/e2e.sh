#!/usr/bin/env bash
# End-to-end tests: the real kelpa under Xvfb with openbox and a tint2 tray.
# scripts/test.sh has built everything into build/ before this runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NO_AT_BRIDGE=1
# A test that hangs (a page that never answers, say) fails instead of
# holding the run until CI gives up on it.
node --test --test-timeout=300000 e2e/
