#!/usr/bin/env bash
# Runs every built benchmark (build/bin/*_bench) and every bench/*_bench.mjs
# with node, printing their lines. Usage: bench/run.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
status=0
found=0
for program in "$build"/bin/*_bench; do
  [ -x "$program" ] || continue
  found=1
  "$program" || status=1
done
for script in "$root"/bench/*_bench.mjs; do
  [ -e "$script" ] || continue
  found=1
  node "$script" || status=1
done
[ "$found" = 1 ] || echo "no benchmarks built in $build/bin"
exit "$status"
