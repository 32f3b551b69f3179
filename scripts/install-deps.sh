#!/usr/bin/env bash
# Installs the Debian packages Velorand needs.
#   scripts/install-deps.sh --run   what building and running the program need (./run.sh)
#   scripts/install-deps.sh         that and the test and fuzz toolchain (./test.sh)
# Packages already present are skipped, so a second run takes seconds.
set -euo pipefail

run_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev
  zlib1g-dev
  libmpg123-dev
  libasound2-dev
  libcdio-dev libcdio-paranoia-dev
  libsane-dev libsane1
  lame
  # the faces the windows' designed font families are drawn with (Liberation Sans Narrow: fonts-liberation)
  fonts-dejavu-core fonts-liberation2 fonts-liberation
)
test_packages=(
  libgtest-dev libgmock-dev
  python3-mutagen
  xvfb
  fonts-urw-base35  # a third font set for the window tests
  clang libclang-rt-14-dev
)

case "${1:-}" in
  --run) packages=("${run_packages[@]}") ;;
  "") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [--run]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
