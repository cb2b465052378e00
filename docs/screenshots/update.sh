#!/usr/bin/env bash
# Makes the README's screenshots again from the end-to-end tests of a built tree:
#   bash docs/screenshots/update.sh build/asan
# Runs the tests below offscreen with their screenshots going to a temporary folder, then copies the
# chosen pictures here. The tree must have been built with its tests (end_to_end_tests).
set -euo pipefail

# One line per picture: the test that takes it, the picture's name in the test artifacts, and its
# name in docs/screenshots/ (the README links that one).
SHOTS=(
  "WholeProgramEndToEnd.AnEngineersDayThroughTheProgramsWindows scenario-01-radio-network radio-network"
  "WholeProgramEndToEnd.AnEngineersDayThroughTheProgramsWindows scenario-02-gateway unit-view"
  "WholeProgramEndToEnd.AnEngineersDayThroughTheProgramsWindows scenario-03-analogue-inputs io-list"
)

if [ $# -ne 1 ]; then
  echo "usage: $0 <build tree>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tests="$build/tests/end_to_end_tests"
if [ ! -x "$tests" ]; then
  echo "$tests not found: build the tree with its tests first" >&2
  exit 1
fi

filter=""
for shot in "${SHOTS[@]}"; do
  read -r test _ _ <<<"$shot"
  case ":$filter:" in
    *":$test:"*) ;;
    *) filter="${filter:+$filter:}$test" ;;
  esac
done

artifacts=$(mktemp -d)
trap 'rm -rf "$artifacts"' EXIT
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TESSORA_TEST_ARTIFACTS="$artifacts" \
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$tests" --gtest_filter="$filter"

for shot in "${SHOTS[@]}"; do
  read -r _ artifact name <<<"$shot"
  if [ ! -f "$artifacts/$artifact.png" ]; then
    echo "the tests made no $artifact.png" >&2
    exit 1
  fi
  cp "$artifacts/$artifact.png" "$here/$name.png"
  echo "docs/screenshots/$name.png <- $artifact.png"
done
