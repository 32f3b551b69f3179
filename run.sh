#!/usr/bin/env bash
# Installs what is missing, builds the release, lays out the program folder, starts velorand.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORAND_TESTS=OFF -DVELORAND_BENCH=OFF
cmake --build "$build"

program="$build/program"
mkdir -p "$program"
for exe in velorand VelRemote velinstall; do
  if [ -x "$build/apps/$exe/$exe" ]; then cp -f "$build/apps/$exe/$exe" "$program/"; fi
done
cp -rf data/. "$program/"
# Without sound devices the program would end at its sound-card check: play on the null device.
if [ -z "${VELORAND_AUDIO:-}" ] && ! compgen -G '/dev/snd/pcmC*p' >/dev/null; then
  export VELORAND_AUDIO=null
fi
exec "$program/velorand" "$@"
