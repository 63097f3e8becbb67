#!/usr/bin/env bash
# Installs what is missing, builds Corrivane and starts it in its data folder.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
bash "$top/scripts/deps.sh" play
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORRIVANE_TESTS=OFF -DCORRIVANE_BENCH=OFF >/dev/null
cmake --build "$top/build" --target corrivane
cd "$top/data"
exec "$top/build/corrivane"
