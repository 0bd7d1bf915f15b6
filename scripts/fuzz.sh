#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and, given a
# target name, runs it: scripts/fuzz.sh <target> [seconds] [corpus dir...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-fuzz"
"$here/scripts/deps.sh"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELMORIA_FUZZ=ON -DKELMORIA_BUILD_TESTS=OFF -DKELMORIA_BUILD_BENCHMARKS=OFF
if [ $# -eq 0 ]; then
  cmake --build "$build" --parallel "$(nproc)"
  ls "$build/fuzz"
  exit 0
fi
target="$1"; seconds="${2:-120}"; shift; [ $# -gt 0 ] && shift
cmake --build "$build" --parallel "$(nproc)" --target "$target"
exec "$build/fuzz/$target" -max_total_time="$seconds" "$@"
