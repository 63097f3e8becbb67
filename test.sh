#!/usr/bin/env bash
# Installs what is missing, builds Corrivane and runs every test.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
bash "$top/scripts/deps.sh" test
jobs="$(nproc)"

cmake -S "$top" -B "$top/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build-test" -j "$jobs"
(cd "$top/build-test" && ctest -j "$jobs" --output-on-failure)
