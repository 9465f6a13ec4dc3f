# Wall-time helpers for the whole-process benchmarks (sourced, from the project folder).

now() { date +%s%N; }
# time_once FILE COMMAND...: appends the command's wall time in microseconds to FILE.
time_once() {
  out=$1
  shift
  start=$(now)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(now)
  echo $(((end - start) / 1000)) >>"$out"
}
# median FILE: the median of FILE's microseconds, in milliseconds.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); printf "%.1f", v[m] / 1000 }'; }
