#!/bin/sh
# Sets up, builds and runs every test twice: an optimised build with the system's compiler
# (GCC) and an AddressSanitizer + UndefinedBehaviorSanitizer build with clang 14, both with
# warnings as errors, so the tree stays clean for both compilers.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh tests
echo "== includes against the floors"
scripts/check_includes.sh
echo "== layout of the C++ files (.clang-format)"
scripts/check_format.sh
for kind in release clang; do
  echo "== $kind build"
  scripts/build.sh "$kind"
  echo "== $kind tests"
  # Leaks inside system libraries are suppressed by name (tests/lsan.supp, which ctest
  # also hands to every test); leak detection stays on.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir "build/$kind" --output-on-failure -j"$(nproc)"
done
