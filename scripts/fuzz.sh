#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and, given a
# target name, runs it: scripts/fuzz.sh <target> [seconds] [libFuzzer options...]
# (KELMORIA_JOBS sets the parallel build jobs, default: all cores).
# A target starts from the seed corpus in its folder
# (<folder>/fuzz/corpus/<target>/); the inputs it finds go to
# build-fuzz/corpus/<target>/, so the seeds in the tree stay as they are.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-fuzz"
jobs="${KELMORIA_JOBS:-$(nproc)}"
"$here/scripts/deps.sh"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELMORIA_FUZZ=ON -DKELMORIA_BUILD_TESTS=OFF -DKELMORIA_BUILD_BENCHMARKS=OFF
if [ $# -eq 0 ]; then
  cmake --build "$build" --parallel "$jobs"
  ls "$build/fuzz"
  exit 0
fi
target="$1"; seconds="${2:-120}"; shift; [ $# -gt 0 ] && shift
seeds="$(find "$here" -path "$build" -prune -o -type d -path "*/fuzz/corpus/$target" -print | head -n 1)"
if [ -z "$seeds" ]; then
  echo "Kein Startkorpus für $target (erwartet: <Ordner>/fuzz/corpus/$target/)." >&2
  exit 1
fi
work="$build/corpus/$target"
mkdir -p "$work"
cmake --build "$build" --parallel "$jobs" --target "$target"
exec "$build/fuzz/$target" -max_total_time="$seconds" "$@" "$work" "$seeds"
