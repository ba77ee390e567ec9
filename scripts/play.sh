#!/bin/sh
# Sets up what the game needs, builds the game alone (no tests, no benchmarks) and starts it
# in a window. Extra arguments go to the game (see build/release/quibbly --help).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh game
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target quibbly -j"$(nproc)"
exec build/release/quibbly "$@"
