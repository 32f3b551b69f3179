#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, runs the tests.
#   ./test.sh            every test, then the fuzz corpora
#   ./test.sh REGEX...   only the tests whose names match one of them (ctest -R), no fuzz corpora
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORAND_SANITIZE=ON -DVELORAND_BENCH=OFF \
  -DVELORAND_WERROR=ON
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
filter=()
if [ $# -gt 0 ]; then filter=(-R "$(IFS='|'; echo "$*")"); fi
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "${filter[@]}"

# Fuzz corpora, when the fuzz targets are built (clang present), on a full run only.
if [ $# -eq 0 ] && [ -x scripts/run-fuzz-corpus.sh ]; then
  scripts/run-fuzz-corpus.sh
fi
