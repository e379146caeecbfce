#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds kelpa and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/bin/kelpa "$@"
