#!/bin/sh
# Builds one configuration: scripts/build.sh release|asan
set -eu
cd "$(dirname "$0")/.."
kind="${1:-release}"
case "$kind" in
  release) dir=build/release; flags="-DCMAKE_BUILD_TYPE=Release" ;;
  asan) dir=build/asan; flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBBLY_SANITIZE=ON" ;;
  *) echo "usage: scripts/build.sh release|asan" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja $flags >/dev/null
# QUIBBLY_JOBS caps the parallel compile jobs on a shared machine (default: every core).
cmake --build "$dir" -j"${QUIBBLY_JOBS:-$(nproc)}"
