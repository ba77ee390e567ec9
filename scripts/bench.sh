#!/bin/sh
# Runs the benchmarks under bench/ on the optimised build; each prints its figures beside its
# budget. scripts/bench.sh [NAME...] runs the named ones (file names without .cpp or .py,
# e.g. core_bench process_bench), by default all. Exit status 1 when one failed or was over
# its budget. The figures depend on the machine and on what else runs on it.
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh release >/dev/null
bin=build/release
names="$*"
if [ -z "$names" ]; then
  for f in bench/*_bench.cpp bench/*_bench.py; do
    [ -e "$f" ] || continue
    n=$(basename "$f"); names="$names ${n%.*}"
  done
fi
status=0
for n in $names; do
  echo "== $n"
  if [ -f "bench/$n.py" ]; then
    python3 "bench/$n.py" "$bin/quibbly" || status=1
  elif [ -x "$bin/$n" ]; then
    "$bin/$n" || status=1
  else
    echo "bench: $n is not built (Google Benchmark missing, or no such benchmark)" >&2
    status=1
  fi
done
exit $status
