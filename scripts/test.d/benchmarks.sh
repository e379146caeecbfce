#!/usr/bin/env bash
# Speed and memory figures, each beside a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/../.."
ninja -C build $(ninja -C build -t targets all 2>/dev/null | grep -o '^[a-z_]*_bench:' | tr -d ':' || true) >/dev/null
bench/run.sh build
