#!/usr/bin/env bash
# Installs the dependencies, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# CI needs only the line tables for the sanitizers' stack traces; a developer's tree keeps full debug information.
debug_info=-g
if [ "${CI:-}" = true ]; then debug_info=-g1; fi
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSORA_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="$debug_info"
cmake --build build/asan -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE benchmark
