# Sourced by the build scripts: phase <name> <command...> runs one phase. With TESSORA_PHASE_LOG set it
# appends the phase's name, wall time and processor time (user and system of every process it ran, in
# seconds) to that file, one tab-separated line per phase.
phase() {
  local name=$1 status=0 start before after
  shift
  if [ -z "${TESSORA_PHASE_LOG:-}" ]; then
    "$@"
    return
  fi
  before=$(mktemp)
  after=$(mktemp)
  # times reports the processes this shell has waited for; run in this shell, not a subshell.
  times >"$before"
  start=$(date +%s.%N)
  "$@" || status=$?
  times >"$after"
  awk -v name="$name" -v start="$start" -v end="$(date +%s.%N)" '
    function seconds(t) { split(t, p, /[ms]/); return p[1] * 60 + p[2] }
    FNR == 2 { cpu[FILENAME == ARGV[1]] = seconds($1) + seconds($2) }
    END { printf "%s\t%.1f\t%.1f\n", name, end - start, cpu[0] - cpu[1] }' "$before" "$after" >>"$TESSORA_PHASE_LOG"
  rm -f "$before" "$after"
  return "$status"
}
