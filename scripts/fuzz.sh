#!/bin/sh
# Builds the libFuzzer targets ("fuzz" preset) and runs each on a copy of its seed corpus:
#   scripts/fuzz.sh smoke            about 50 s per target (CI)
#   scripts/fuzz.sh long [SECONDS]   SECONDS per target (default 1800)
# The inputs found go to a scratch folder, never into the repository; a crash stops the
# run with the reproducer saved under $KESTRANE_FUZZ_ARTIFACTS (default build/fuzz/artifacts).
set -eu
cd "$(dirname "$0")/.."

mode=${1:-smoke}
case "$mode" in
  smoke) seconds=50 ;;
  long) seconds=${2:-1800} ;;
  *) echo "usage: $0 smoke | long [SECONDS]" >&2; exit 2 ;;
esac

# target, corpus folder, longest input (a working copy is 35958 bytes; an SMD dump 16 KiB + 512)
targets="bmp:bmp:4096 picture:picture:8192 palettefile:palettefile:128 romchecks:romchecks:20000
intro:intro:4096 pixelmap:pixelmap:36100 morecolours:morecolours:4096"

cmake --preset fuzz >/dev/null
names=""
for entry in $targets; do names="$names kestrane_fuzz_${entry%%:*}"; done
# shellcheck disable=SC2086
cmake --build --preset fuzz -j 2 --target $names

bin=build/fuzz/bin
artifacts=${KESTRANE_FUZZ_ARTIFACTS:-$PWD/build/fuzz/artifacts}
mkdir -p "$artifacts"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrane-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

# The targets' own scratch files go to memory where there is some: they write one per input.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

total=0
for entry in $targets; do
  name=${entry%%:*}
  rest=${entry#*:}
  corpus=${rest%%:*}
  maxlen=${rest#*:}
  work="$scratch/$name"
  mkdir -p "$work"
  cp tests/fuzz/corpus/"$corpus"/* "$work"/
  echo "== fuzz $name ($seconds s)"
  log="$scratch/$name.log"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$bin/kestrane_fuzz_$name" -max_total_time="$seconds" -max_len="$maxlen" -timeout=25 -rss_limit_mb=3072 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $name failed; reproducer in $artifacts" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "   $name: ${runs:-0} executions, corpus $(ls "$work" | wc -l) inputs"
  total=$((total + ${runs:-0}))
done
echo "All fuzz targets ran clean: $total executions."
