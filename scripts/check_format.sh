#!/bin/sh
# Fails when a C++ file of the tree is not as .clang-format lays it out, naming each file.
# Mend with: clang-format-14 -i FILE (the same version as here: versions lay out differently).
set -eu
cd "$(dirname "$0")/.."
fmt="$(command -v clang-format-14 || true)"
if [ -z "$fmt" ]; then
  echo "check_format: clang-format-14 is missing (scripts/setup.sh tests installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files="$(git ls-files '*.cpp' '*.h')"
else
  files="$(find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' 2>/dev/null)"
fi
bad=0
for f in $files; do
  if ! "$fmt" --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "check_format: $f is not formatted (clang-format-14 -i $f)" >&2
    bad=1
  fi
done
exit "$bad"
