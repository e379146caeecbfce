#!/usr/bin/env bash
# Configures and builds kelpa into build/ (the app, kelpa-invoke, tests and
# benchmarks). Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
ninja -C build
