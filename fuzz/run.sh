#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time from the
# seed corpus in fuzz/corpus/<target>/. Fails when a target finds a crash, a
# sanitizer report or a broken check; the input that did it is kept in
# build-fuzz/artifacts/.
# Usage: fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$top/build-fuzz"

cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j "$(nproc)"

mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=1
# Each target makes its home directory under here. Every save syncs its file
# to the disk, so the homes go to memory where a memory file system is there.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR="$(mktemp -d /dev/shm/corrivane-fuzz-XXXXXX)"
  trap 'rm -rf "$TMPDIR"' EXIT
else
  TMPDIR="$build/tmp"
  rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
fi
export TMPDIR
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

pids=()
names=()
for target in settings highscore; do
  work="$build/corpus-$target"
  rm -rf "$work" && mkdir -p "$work"
  # New inputs go to the work folder; the seeds in the repository stay as they are.
  "$build/fuzz_$target" "$work" "$top/fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
    >"$build/$target.log" 2>&1 &
  pids+=($!)
  names+=("$target")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -E '^stat::number_of_executed_units' "$build/${names[$i]}.log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz ${names[$i]}: FAILED, see below and $build/artifacts/" >&2
    tail -n 60 "$build/${names[$i]}.log" >&2
    failed=1
  fi
done
exit "$failed"
