#!/usr/bin/env bash
# Lists the tests a run skipped: the CTest entries (an executable that ended with its skip code, or a case
# run alone) from the CTest report, and the cases skipped inside whole executables from their GoogleTest
# reports, each with its reason.
#   scripts/skipped-tests.sh <folder with ctest.xml and the GoogleTest XML reports>
set -euo pipefail
folder=$1
list=$(mktemp)
# Each test case element on a line of its own; its skip message, if any, follows it.
for report in "$folder"/*.xml; do
  [ -f "$report" ] || continue
  tr '\n' ' ' <"$report" | sed 's/<testcase /\n<testcase /g' | awk -v ctest="$(basename "$report")" '
    function attribute(name,   pattern, value) {
      pattern = " " name "=\"[^\"]*\""
      if (!match($0, pattern)) return ""
      value = substr($0, RSTART + length(name) + 3, RLENGTH - length(name) - 4)
      return value
    }
    /^<testcase / && /<skipped/ {
      name = attribute("name")
      if (ctest != "ctest.xml" && attribute("classname") != "") name = attribute("classname") "." name
      reason = ""
      if (match($0, /<skipped message="[^"]*"/)) reason = substr($0, RSTART + 18, RLENGTH - 19)
      gsub(/&#x0A;/, ": ", reason); gsub(/&quot;/, "\"", reason); gsub(/&apos;/, "'"'"'", reason)
      gsub(/&lt;/, "<", reason); gsub(/&gt;/, ">", reason); gsub(/&amp;/, "\\&", reason)
      print name (reason == "" ? "" : ": " reason)
    }' >>"$list"
done
count=$(sort -u "$list" | wc -l)
if [ "$count" -eq 0 ]; then
  echo "No test was skipped."
else
  echo "$count tests were skipped ($(wc -l <"$list") runs):"
  sort "$list" | uniq -c | awk '{ runs = $1; sub(/^ *[0-9]+ /, ""); print "  " $0 (runs > 1 ? " (" runs " runs)" : "") }'
fi
rm -f "$list"
