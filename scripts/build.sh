#!/bin/sh
# Builds one configuration: scripts/build.sh release|asan|clang
#   release  optimised (the system's compiler, GCC)
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer (GCC)
#   clang    the sanitizer build made with clang 14, warnings as errors (build/clang)
set -eu
cd "$(dirname "$0")/.."
kind="${1:-release}"
case "$kind" in
  release) dir=build/release; flags="-DCMAKE_BUILD_TYPE=Release" ;;
  asan) dir=build/asan; flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBBLY_SANITIZE=ON" ;;
  clang) dir=build/clang; flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBBLY_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++-14" ;;
  *) echo "usage: scripts/build.sh release|asan|clang" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja $flags >/dev/null
# QUIBBLY_JOBS caps the parallel compile jobs on a shared machine (default: every core).
cmake --build "$dir" -j"${QUIBBLY_JOBS:-$(nproc)}"
