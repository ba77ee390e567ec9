#!/bin/sh
# Sets up, builds and starts the game in a window. Extra arguments go to the game.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
exec build/release/quibbly "$@"
