#!/usr/bin/env bash
# End-to-end tests: the real programs under a private Xvfb, driven through
# WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NO_AT_BRIDGE=1
node --test e2e/
