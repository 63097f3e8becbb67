#!/bin/sh
# Builds and runs the game-loop benchmark, printing its figures.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORRIVANE_TESTS=OFF >/dev/null
cmake --build build-bench --target game_bench >/dev/null
./build-bench/bench/game_bench
