#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs
# each one for the given seconds (default 20), its seed corpus first, one per processor at a time. A crash,
# a sanitizer report, a hang of 5 s, memory above 2 GB or a foreign exception fails the run; the input is
# kept in build/fuzz/artifacts; once mended, keep it in fuzz/findings/<target>/, which the test tree replays.
#   scripts/fuzz.sh [--parallel] [seconds] [target...]
# --parallel runs the targets side by side at the lowest priority, each logging to build/fuzz/logs. There
# a starved process can pass 5 s without hanging: a time-out counts only when the input also times out
# run alone, else the target goes on for the rest of its time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
phase "fuzz install" bash scripts/install-deps.sh

parallel=false
if [ "${1:-}" = "--parallel" ]; then parallel=true; shift; fi
seconds=${1:-20}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

build=build/fuzz
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Debug keeps the assertions; -O1 keeps the targets fast. CI needs only the line tables for the reports.
debug_info=-g
if [ "${CI:-}" = true ]; then debug_info=-gline-tables-only; fi
CC=clang CXX=clang++ phase "fuzz configure" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="$debug_info -O1" -DTESSORA_FUZZ=ON -DTESSORA_BUILD_TESTS=OFF >/dev/null
phase "fuzz build" cmake --build "$build" --target fuzzers -j "$(nproc)"

# The format's keywords; the encrypted readers hold the same documents as the readers behind them.
dictionary() {
  case "$1" in
    definition_file) echo fuzz/dictionaries/definition_document.dict ;;
    encrypted_file_stream | encrypted_element | project_file | project_units) echo fuzz/dictionaries/xml_document.dict ;;
    *) [ -f "fuzz/dictionaries/$1.dict" ] && echo "fuzz/dictionaries/$1.dict" ;;
  esac
  return 0
}

run() {
  local target=$1 dict
  shift
  dict=$(dictionary "$target")
  mkdir -p "$build/corpus/$target" "$build/artifacts"
  UBSAN_OPTIONS=print_stacktrace=1 "$build/bin/fuzz_$target" \
    -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" ${dict:+-dict="$dict"} "$@" \
    "$build/corpus/$target" "fuzz/corpus/$target"
}

# Runs the target until its seconds are used up, past time-outs that do not repeat.
run_until() {
  local target=$1 end output input
  end=$(($(date +%s) + seconds))
  output=$(mktemp)
  while [ "$(date +%s)" -lt "$end" ]; do
    # libFuzzer's time-out handler can deadlock in a starved process: such a run ends as a failure.
    timeout -k 30 $((end - $(date +%s) + 600)) bash -c "$(declare -f dictionary run); \
      build=$build seconds=$((end - $(date +%s))) run $target" 2>&1 | tee "$output"
    [ "${PIPESTATUS[0]}" -eq 0 ] && break
    grep -q 'ERROR: libFuzzer: timeout' "$output" || { rm "$output"; return 1; }
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$output" | tail -n 1)
    # Alone, with 5 s of processor time for the input besides the start-up.
    if ! (ulimit -t 7 && "$build/bin/fuzz_$target" -timeout=600 -rss_limit_mb=2048 "$input" >/dev/null 2>&1); then
      rm "$output"
      return 1
    fi
    echo "== $input does not time out alone: the process was starved; going on"
    rm "$input"
  done
  rm "$output"
}

# The last lines of a run: executions, speed, coverage and any report.
summary() {
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec|==[0-9]+==ERROR|SUMMARY)|runtime error' "$1" || true
}

# Every target, side by side or one per processor; the failed ones in failed.
run_all() {
  mkdir -p "$build/logs"
  if $parallel; then
    pids=()
    for target in "${targets[@]}"; do
      nice -n 19 bash -c "$(declare -f dictionary run run_until); build=$build seconds=$seconds run_until $target" \
        >"$build/logs/$target.log" 2>&1 &
      pids+=($!)
    done
    for i in "${!targets[@]}"; do
      wait "${pids[$i]}" || failed+=("${targets[$i]}")
    done
  else
    # One target per processor at a time, each with a processor of its own; the reports follow in order.
    for target in "${targets[@]}"; do
      while [ "$(jobs -pr | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
      rm -f "$build/logs/$target.status"
      (
        status=0
        run "$target" >"$build/logs/$target.log" 2>&1 || status=$?
        echo "$status" >"$build/logs/$target.status"
      ) &
    done
    wait
    for target in "${targets[@]}"; do
      echo "== fuzz_$target, $seconds s"
      log="$build/logs/$target.log"
      if [ "$(cat "$build/logs/$target.status")" = 0 ]; then
        summary "$log"
      else
        failed+=("$target")
        tail -n 60 "$log"
      fi
    done
  fi
}

failed=()
phase "fuzz runs" run_all

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz findings in: ${failed[*]} (inputs in $build/artifacts)"
  exit 1
fi
echo "Every fuzz target ran $seconds s without a finding."
