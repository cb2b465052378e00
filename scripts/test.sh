#!/usr/bin/env bash
# Installs the dependencies, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSORA_SANITIZE=ON
cmake --build build/asan -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE benchmark
