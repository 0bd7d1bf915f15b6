#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and, given a
# target name, runs it: scripts/fuzz.sh <target> [seconds] [libFuzzer options...]
# (KELMORIA_JOBS sets the parallel build jobs, default: all cores).
# scripts/fuzz.sh all [seconds] [runs] runs every target for that time each
# (or until it made that many runs), KELMORIA_FUZZ_PARALLEL at once (default:
# half the cores), each with its log in build-fuzz/logs/; it prints a line of
# runs, corpus and crashes per target and fails when one crashed.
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
seeds_of() {
  find "$here" -path "$build" -prune -o -type d -path "*/fuzz/corpus/$1" -print | head -n 1
}
if [ "$1" = all ]; then
  seconds="${2:-120}"; runs="${3:-}"
  # the fuzz targets alone, not the windows around them
  mapfile -t names < <(cmake --build "$build" --target help | sed -n 's/^\([a-z0-9_]*_fuzz\): phony$/\1/p')
  cmake --build "$build" --parallel "$jobs" --target "${names[@]}"
  mkdir -p "$build/logs"
  parallel="${KELMORIA_FUZZ_PARALLEL:-$(( ($(nproc) + 1) / 2 ))}"
  targets=("${names[@]}")
  for target in "${targets[@]}"; do
    seeds="$(seeds_of "$target")"
    [ -n "$seeds" ] || { echo "Kein Startkorpus für $target." >&2; exit 1; }
    mkdir -p "$build/corpus/$target"
    # at most $parallel at once; each writes its crash inputs into its log folder
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    "$build/fuzz/$target" -max_total_time="$seconds" ${runs:+-runs="$runs"} \
      -artifact_prefix="$build/logs/$target-" "$build/corpus/$target" "$seeds" > "$build/logs/$target.log" 2>&1 &
  done
  wait || true
  failed=0
  for target in "${targets[@]}"; do
    log="$build/logs/$target.log"
    last="$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)"
    cov="$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9/]+[a-zA-Z]*')"
    crash="$(grep -cE '^==[0-9]+==ERROR|deadly signal|Test unit written' "$log" || true)"
    printf '%-40s %s  %s  crashes: %s\n' "$target" "${last:-no run}" "$cov" "$crash"
    [ "$crash" = 0 ] || failed=1
  done
  exit "$failed"
fi
target="$1"; seconds="${2:-120}"; shift; [ $# -gt 0 ] && shift
seeds="$(seeds_of "$target")"
if [ -z "$seeds" ]; then
  echo "Kein Startkorpus für $target (erwartet: <Ordner>/fuzz/corpus/$target/)." >&2
  exit 1
fi
work="$build/corpus/$target"
mkdir -p "$work"
cmake --build "$build" --parallel "$jobs" --target "$target"
exec "$build/fuzz/$target" -max_total_time="$seconds" "$@" "$work" "$seeds"
