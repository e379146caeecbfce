#!/usr/bin/env bash
# Speed and memory figures, each beside a baseline measured in the same run.
# scripts/test.sh has built everything into build/ before this runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench/run.sh build
