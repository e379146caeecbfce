#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test: the native tests
# (plain and under AddressSanitizer + UndefinedBehaviorSanitizer), the page's
# tests, the end-to-end tests under Xvfb, and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
export NO_AT_BRIDGE=1

scripts/setup.sh
scripts/build.sh

echo "== native tests"
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELPA_SANITIZE=ON -DKELPA_GUI=OFF -DKELPA_BENCH=OFF >/dev/null
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

echo "== page tests"
(cd ui && npx vitest run)

for suite in scripts/test.d/*.sh; do
  [ -e "$suite" ] || continue
  echo "== $(basename "$suite" .sh)"
  bash "$suite"
done
