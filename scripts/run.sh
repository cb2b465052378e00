#!/usr/bin/env bash
# Installs the dependencies, builds the release tree and starts the program with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSORA_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)"
exec build/release/bin/Tessora "$@"
