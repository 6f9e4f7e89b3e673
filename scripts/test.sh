#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build (warnings are errors), all tests;
#   2. the core tests once more under a German locale, so a locale leaking into number
#      formatting shows up;
#   3. the core alone, without Qt, built with AddressSanitizer and
#      UndefinedBehaviorSanitizer, and its tests.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

jobs=$(nproc)

echo "== Build and test =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLIGNARA_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Core tests under a comma-decimal locale =="
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ctest --test-dir build --output-on-failure -j "$jobs" -L core
else
  echo "de_DE.UTF-8 is not available; skipped"
fi

echo "== Core without Qt, with sanitizers =="
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLIGNARA_WERROR=ON \
  -DLIGNARA_BUILD_GUI=OFF -DLIGNARA_BUILD_BENCH=OFF -DLIGNARA_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== All tests passed =="
