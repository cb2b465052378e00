# Replays every file of the given folders (read through, in name order) once through a libFuzzer program,
# which runs file arguments one by one and writes nothing: sh ReplayFuzzer.sh <fuzzer> <folder...>
# A missing folder counts as empty; no input at all is a failure.
set -eu
fuzzer=$1
shift
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for folder in "$@"; do
  if [ -d "$folder" ]; then find "$folder" -type f -print0; fi
done | sort -z >"$list"
if [ ! -s "$list" ]; then
  echo "No input to replay" >&2
  exit 1
fi
xargs -0 "$fuzzer" -rss_limit_mb=2048 <"$list"
echo "Replayed $(tr -cd '\0' <"$list" | wc -c) inputs"
