#!/usr/bin/env bash
# Installs the dependencies, builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer at -O1, runs
# every test (the fuzz targets, real libFuzzer programs here, replay their seeds), then lists the tests that
# were skipped. The program users build (scripts/run.sh) is compiled by gcc.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
phase install bash scripts/install-deps.sh
jobs=$(nproc)
# A warm compiler cache hits across clone folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The program's libraries optimised as users get them, with the frame pointers the sanitizers' stack traces
# walk; the test executables unoptimised, which halves their compile time. CI needs only the line tables,
# runs each test executable whole and links the libraries as shared ones (a third of the tree's disk); a
# developer's tree keeps full debug information, static libraries as users build them, and runs each test
# case in a process of its own. Both compile the benchmarks; neither runs them.
# The fuzz targets are built as the fuzzers scripts/fuzz.sh runs, so this tree keeps them compiling.
debug_info=-g
per_case=ON
shared=OFF
if [ "${CI:-}" = true ]; then
  debug_info=-gline-tables-only
  per_case=OFF
  shared=ON
fi
echo "Free disk space where the tree is built:"
df -h .
phase configure cmake -S . -B build/asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DTESSORA_SANITIZE=ON -DTESSORA_FUZZ=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 $debug_info -fno-omit-frame-pointer" \
  -DTESSORA_TEST_PER_CASE="$per_case" -DTESSORA_SHARED_LIBRARIES="$shared" -DTESSORA_TEST_CODE_FLAGS=-O0 \
  -DTESSORA_BUILD_BENCHMARKS=ON
phase build cmake --build build/asan -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# Each whole test executable reports its cases here, skipped ones among them.
results=$PWD/build/asan/test-results
rm -rf "$results"
mkdir -p "$results"
if [ "$per_case" = OFF ]; then export GTEST_OUTPUT="xml:$results/"; fi
status=0
phase tests ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE benchmark \
  --output-junit "$results/ctest.xml" || status=$?
bash scripts/skipped-tests.sh "$results"
exit "$status"
