#!/bin/sh
# Installs the Debian packages the game needs to build, run and test. Idempotent and
# non-interactive: packages already present are left alone.
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config git python3
libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
libcurl4-openssl-dev nlohmann-json3-dev libssl-dev
libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
