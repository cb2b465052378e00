#!/usr/bin/env bash
# Installs the dependencies, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# CI needs only the line tables for the sanitizers' stack traces; a developer's tree keeps full debug information.
# It also runs each test executable whole rather than each case in a process of its own.
debug_info=-g
per_case=ON
if [ "${CI:-}" = true ]; then
  debug_info=-g1
  per_case=OFF
fi
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSORA_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="$debug_info" \
  -DTESSORA_TEST_PER_CASE="$per_case"
cmake --build build/asan -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE benchmark
