#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly from its
# seed corpus: a smoke test, not a fuzzing campaign.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-2}
seconds=${FUZZ_SECONDS:-30}
CXX=clang++ cmake -S . -B build-fuzz -DDEMARRE_FUZZ=ON -DDEMARRE_WITH_GUI=OFF -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs"
for fuzzer in build-fuzz/fuzzers/*; do
  name=$(basename "$fuzzer")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "Fuzzing $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
  # libFuzzer exits non-zero on any finding; pipefail carries it here.
done
