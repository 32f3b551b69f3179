#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each over its corpus in
# fuzz/corpus/<name>/ (no new inputs are generated, so the run repeats).
# A longer search, for example a million inputs (new inputs go into the first
# folder, so the seed corpus stays as it is; add -max_len=<bytes> where the target
# names one in a "// fuzz-max-len:" line):
#   mkdir -p /tmp/<name>-corpus
#   build/fuzz/fuzz/<name>_fuzzer -runs=1000000 /tmp/<name>-corpus fuzz/corpus/<name>
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzz targets skipped"
  exit 0
fi
shopt -s nullglob
targets=(fuzz/*_fuzzer.cpp)
if [ ${#targets[@]} -eq 0 ]; then exit 0; fi

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELORAND_FUZZ=ON -DVELORAND_TESTS=OFF -DVELORAND_BENCH=OFF -DVELORAND_WERROR=ON >/dev/null
cmake --build "$build" --target all_fuzzers

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=0
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  corpus="fuzz/corpus/${name%_fuzzer}"
  mkdir -p "$corpus"
  # A target may name its longest input: // fuzz-max-len: <bytes>
  max_len=$(sed -n 's|^// fuzz-max-len: *\([0-9][0-9]*\).*|\1|p' "$src" | head -1)
  options=(-runs=0)
  if [ -n "$max_len" ]; then options+=(-max_len="$max_len"); fi
  echo "fuzz corpus: $name"
  if ! "$build/fuzz/$name" "${options[@]}" "$corpus" 2>"$build/$name.log"; then
    tail -40 "$build/$name.log"
    failed=1
  fi
done
exit $failed
