#!/usr/bin/env bash
# Installs the dependencies, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
phase install bash scripts/install-deps.sh
jobs=$(nproc)
# A warm compiler cache hits across clone folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# CI needs only the line tables for the sanitizers' stack traces; a developer's tree keeps full debug information.
# It also runs each test executable whole rather than each case in a process of its own, and builds no
# benchmarks.
debug_info=-g
per_case=ON
benchmarks=ON
if [ "${CI:-}" = true ]; then
  debug_info=-g1
  per_case=OFF
  benchmarks=OFF
fi
phase configure cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSORA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="$debug_info" -DTESSORA_TEST_PER_CASE="$per_case" -DTESSORA_BUILD_BENCHMARKS="$benchmarks"
phase build cmake --build build/asan -j "$jobs"
export QT_QPA_PLATFORM=offscreen
phase tests ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE benchmark
