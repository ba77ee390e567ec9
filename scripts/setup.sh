#!/bin/sh
# Installs the Debian packages Quibbly needs: scripts/setup.sh [game|tests]
#   game   what building and running the game takes (scripts/play.sh)
#   tests  that and what the tests and benchmarks take (scripts/test.sh; the default)
# Idempotent and non-interactive: packages already present are left alone. On a system
# without apt-get it installs nothing and points at README.md, which lists the dependencies
# and the manual build.
set -eu
what="${1:-tests}"
GAME="build-essential cmake ninja-build pkg-config
libsdl2-dev libsdl2-mixer-dev libfreetype-dev libharfbuzz-dev
libcurl4-openssl-dev nlohmann-json3-dev libssl-dev fonts-dejavu-core libsimdjson-dev
libmicrohttpd-dev libsqlite3-dev zlib1g-dev libpng-dev libjpeg-dev libgif-dev nettle-dev libcurl3-gnutls"
# sox, its MP3 format and lame make the game's sounds (tools/make_sounds.sh). clang 14 and its
# sanitizer runtimes make the clang build (scripts/build.sh clang) and the fuzz harnesses
# (scripts/fuzz.sh); clang-format-14 checks the C++ files' layout (scripts/check_format.sh);
# strace kills the game at each save system call (tools/hostile_probes.py).
TESTS="python3 libgtest-dev libgmock-dev libbenchmark-dev xvfb love sox libsox-fmt-mp3 lame clang-14 libclang-rt-14-dev clang-format-14 strace"
case "$what" in
  game) PACKAGES="$GAME" ;;
  tests) PACKAGES="$GAME $TESTS" ;;
  *) echo "usage: scripts/setup.sh [game|tests]" >&2; exit 2 ;;
esac
if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "setup: no apt-get on this system; install the dependencies listed in README.md with its own package manager" >&2
  exit 0
fi
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
