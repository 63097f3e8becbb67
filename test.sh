#!/usr/bin/env bash
# Installs what is missing, builds Corrivane and runs every test: the test
# suite (headless screens, and the game in a real window under Xvfb), the
# same suite again under AddressSanitizer and UndefinedBehaviorSanitizer with
# leak checking, the fuzz targets of the two file readers for a bounded time
# (FUZZ_SECONDS per target, default 60), and the data files made again by
# their generator. Every stage runs; the command fails when any of them
# failed.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
bash "$top/scripts/deps.sh" test
jobs="$(nproc)"
failed=()

echo "== Tests"
cmake -S "$top" -B "$top/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build-test" -j "$jobs"
(cd "$top/build-test" && ctest -j "$jobs" --output-on-failure) || failed+=("tests")

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORRIVANE_SANITIZE=ON >/dev/null
cmake --build "$top/build-asan" -j "$jobs"
(
  cd "$top/build-asan"
  # Full stacks on every allocation, so that a leak is traced through the
  # system libraries back to whoever made it.
  export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:strict_string_checks=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  ctest -j "$jobs" --output-on-failure
) || failed+=("sanitizers")

echo "== Fuzzing the settings and high-score readers"
bash "$top/fuzz/run.sh" "${FUZZ_SECONDS:-60}" || failed+=("fuzzing")

echo "== Data files made again by tools/make_data.py"
# Every data file is made by code: made again into a scratch folder, the files
# must match data/ byte for byte, and data/ may hold nothing else (not even a
# file that a test left there).
(
  made="$(mktemp -d)"
  trap 'rm -rf "$made"' EXIT
  /usr/bin/python3 -B "$top/tools/make_data.py" --out "$made" >/dev/null &&
    diff -r "$made" "$top/data"
) || failed+=("data")

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "All tests passed."
