#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test
# suite; then builds the tests once more with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of their own (no benchmarks, no
# fuzz targets) and runs the whole suite there, so that no memory error
# lands. Exits non-zero when anything fails. Each stage prints its time.
# KELMORIA_JOBS sets the parallel build and test jobs (default: all cores);
# KELMORIA_SANITIZE_STAGE=0 leaves the sanitizer stage out.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELMORIA_BUILD_DIR:-$here/build}"
build_san="${KELMORIA_SANITIZE_BUILD_DIR:-$here/build-san}"
jobs="${KELMORIA_JOBS:-$(nproc)}"
# Paths inside the tree hash relative to it, so a clone in another folder
# reuses what ccache holds from earlier builds.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"

stage_start=0
begin() {
  stage_start=$SECONDS
  echo "==== $1"
}
end() { echo "==== $1: $((SECONDS - stage_start)) s"; }

# Widget tests run on the offscreen platform; tests that draw with OpenGL
# need an X server, which xvfb-run gives the whole run.
run_tests() {
  (cd "$1" && shift && xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$jobs" "$@")
}

"$here/scripts/deps.sh"

begin "build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELMORIA_BUILD_TESTS=ON -DKELMORIA_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$jobs"
end "build"
begin "tests"
run_tests "$build" "$@"
end "tests"

if [ "${KELMORIA_SANITIZE_STAGE:-1}" != 0 ]; then
  begin "sanitizer build"
  cmake -S "$here" -B "$build_san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORIA_SANITIZE=ON \
    -DKELMORIA_BUILD_TESTS=ON -DKELMORIA_BUILD_BENCHMARKS=OFF
  cmake --build "$build_san" --parallel "$jobs"
  end "sanitizer build"
  begin "sanitizer tests"
  run_tests "$build_san" "$@"
  end "sanitizer tests"
fi
