#!/usr/bin/env bash
# Installs what is missing, builds the release, lays out the program folder, starts velorand.
# The program folder, and the user's "User Files" below it, lie outside the build tree
# ($VELORAND_HOME, else ~/.local/share/velorand), so no rebuild or clean touches them.
set -euo pipefail

# A set QT_QPA_PLATFORM (offscreen, vnc, ...) is a display of its own choosing.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
run.sh: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set).
Velorand is a desktop program: start it from a terminal of a desktop session,
over "ssh -X", or on a virtual display (Debian package xvfb):
    xvfb-run -a ./run.sh
MSG
  exit 1
fi

program="${VELORAND_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/velorand}"
case "$program" in /*) ;; *) program="$PWD/$program" ;; esac
cd "$(dirname "$0")"
scripts/install-deps.sh --run

build=build/release
# Configured once; later builds re-run cmake by themselves when a CMakeLists.txt changes.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORAND_TESTS=OFF -DVELORAND_BENCH=OFF
fi
cmake --build "$build"

mkdir -p "$program"
# Files the earlier layout kept inside the build tree.
old_user_files="$build/program/User Files"
if [ -d "$old_user_files" ] && [ ! -e "$program/User Files" ]; then
  echo "Copying your files from $old_user_files to $program/User Files"
  cp -a "$old_user_files" "$program/"
fi

# Copied beside each other and then renamed, so a program still running keeps its file.
for exe in velorand VelRemote velinstall; do
  if [ -x "$build/apps/$exe/$exe" ]; then
    cp -f "$build/apps/$exe/$exe" "$program/.$exe.new"
    mv -f "$program/.$exe.new" "$program/$exe"
  fi
done
# Only the plain files of data/: nothing is copied into "User Files" or any other folder.
# The encoder presets are the user's to edit: laid out once, never copied over.
for file in data/*; do
  if [ ! -f "$file" ]; then continue; fi
  if [ "$(basename "$file")" = "Encoder.ini" ] && [ -e "$program/Encoder.ini" ]; then continue; fi
  cp -f "$file" "$program/"
done

# Without sound devices the program would end at its sound-card check: play on the null device.
if [ -z "${VELORAND_AUDIO:-}" ] && ! compgen -G '/dev/snd/pcmC*p' >/dev/null; then
  export VELORAND_AUDIO=null
fi
exec "$program/velorand" "$@"
