#!/usr/bin/env bash
# Times a cold CI run: .ci/run as CI runs it, in a fresh clone of the committed HEAD with an empty compiler
# cache, pinned to the given processors (default the first two), then prints the wall time and the
# processor time of each phase. On a busy machine the wall time grows with the others' load; the processor
# time divided by the processors is what an idle machine would take. The build's steps follow, their times
# summed by what they build (each step's wall time: near its processor time when nothing else runs).
#   scripts/ci-time.sh [cpu-list]
set -euo pipefail
cd "$(dirname "$0")/.."
cpus=${1:-0,1}
count=$(taskset -c "$cpus" nproc)
work=$(mktemp -d /tmp/tessora-ci.XXXXXX)
rev=$(git rev-parse HEAD)
git clone -q . "$work/clone"
git -C "$work/clone" checkout -q "$rev"
export CCACHE_DIR="$work/ccache" TESSORA_PHASE_LOG="$work/phases.tsv"
echo "Cold CI run of ${rev:0:7} on processors $cpus in $work (log: $work/ci.log)"
start=$(date +%s)
status=0
taskset -c "$cpus" bash "$work/clone/.ci/run" >"$work/ci.log" 2>&1 || status=$?
wall=$(($(date +%s) - start))
awk -F '\t' -v n="$count" -v wall="$wall" '
  BEGIN { printf "%-16s %9s %9s %12s\n", "phase", "wall s", "CPU s", "CPU/" n " s" }
  { printf "%-16s %9.0f %9.0f %12.0f\n", $1, $2, $3, $3 / n; w += $2; c += $3 }
  END { printf "%-16s %9.0f %9.0f %12.0f\n", "total", wall, c, c / n }' "$TESSORA_PHASE_LOG"
steps=$work/clone/build/asan/.ninja_log
if [ -f "$steps" ]; then
  awk -F '\t' '
    NR > 1 && !seen[$1, $2, $5]++ {
      out = $4; kind = "libraries and program"
      if (out ~ /^bench\/|Bench$|Bench\./) kind = "benchmarks"
      else if (out ~ /^fuzz\/|fuzz_/) kind = "fuzz targets"
      else if (out ~ /^tests\/|_tests$|_tests\.|test_main|test_support|header_check/) kind = "tests"
      s[kind] += ($2 - $1) / 1000
    }
    END { printf "%-24s %9s\n", "build steps", "s"; for (k in s) printf "%-24s %9.0f\n", k, s[k] }' "$steps"
fi
rm -rf "$work/clone" "$work/ccache"
if [ "$status" -ne 0 ]; then
  echo "The run failed ($status): see $work/ci.log"
fi
exit "$status"
