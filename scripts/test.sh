#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test
# suite; then builds the tests once more with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of their own (no benchmarks, no
# fuzz targets) and runs the whole suite there, so that no memory error
# lands. Exits non-zero when anything fails. Each stage prints its time.
# KELMORIA_JOBS sets the parallel build and test jobs (default: all cores);
# KELMORIA_SANITIZE_STAGE=0 leaves the sanitizer stage out; KELMORIA_FREE_BUILD=1
# keeps the disk small: the test programs are built and run a batch at a
# time and removed once they ran, and the normal build folder is removed
# before the sanitizer build.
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

free_build="${KELMORIA_FREE_BUILD:-0}"
tests_in_all=ON
if [ "$free_build" = 1 ]; then
  tests_in_all=OFF
fi

# build_stage <name> <folder> <cmake options...>
# With KELMORIA_FREE_BUILD=1 the test programs are left to test_stage.
build_stage() {
  local name="$1" dir="$2"
  shift 2
  begin "$name"
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORIA_BUILD_TESTS=ON \
    "-DKELMORIA_TESTS_IN_ALL=$tests_in_all" "$@"
  cmake --build "$dir" --parallel "$jobs"
  end "$name"
}

# run_ctest <folder> <ctest arguments...>
run_ctest() {
  local dir="$1"
  shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$jobs" "$@")
}

# batched_tests <folder> <ctest arguments...>
# Each test program statically links much of the system (over 100 MB under
# the sanitizers): a batch of them is built, run and removed before the next,
# so the folder never holds them all. Every batch runs, failed or not.
batched_tests() {
  local dir="$1"
  shift
  local names=() batch=() targets=() rc=0 i n size=$((jobs * 2))
  mapfile -t names < <(cd "$dir" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
  # tests that run a script (the house rules over the sources) have no program to build
  declare -A known=()
  while read -r n; do known[$n]=1; done < <(cmake --build "$dir" --target help | sed -n 's/^\([^: ]*\): .*/\1/p')
  for ((i = 0; i < ${#names[@]}; i += size)); do
    batch=("${names[@]:i:size}")
    targets=()
    for n in "${batch[@]}"; do [ -n "${known[$n]:-}" ] && targets+=("$n"); done
    echo "---- tests $((i + 1)) to $((i + ${#batch[@]})) of ${#names[@]}"
    if [ ${#targets[@]} -eq 0 ] || cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}"; then
      run_ctest "$dir" -R "^($(IFS='|'; echo "${batch[*]}"))\$" "$@" || rc=1
    else
      rc=1
    fi
    for n in "${batch[@]}"; do
      rm -f "$dir/bin/$n"
    done
  done
  return "$rc"
}

# test_stage <name> <folder> <ctest arguments...>
# Widget tests run on the offscreen platform; tests that draw with OpenGL
# need an X server, which xvfb-run gives the whole run.
test_stage() {
  local name="$1" dir="$2"
  shift 2
  begin "$name"
  local rc=0
  if [ "$free_build" = 1 ]; then
    batched_tests "$dir" "$@" || rc=$?
  else
    run_ctest "$dir" "$@" || rc=$?
  fi
  end "$name"
  return "$rc"
}

"$here/scripts/deps.sh"

build_stage "build" "$build" -DKELMORIA_BUILD_BENCHMARKS=ON
test_stage "tests" "$build" "$@"
if [ "${KELMORIA_SANITIZE_STAGE:-1}" != 0 ]; then
  # KELMORIA_FREE_BUILD=1 (the CI run) removes the tested normal build
  # first: both folders at once outgrow the disk of a build machine
  if [ "$free_build" = 1 ]; then
    rm -rf "$build"
  fi
  # line tables only: the sanitizers' reports keep file and line, the
  # folder stays under half the size
  build_stage "sanitizer build" "$build_san" -DKELMORIA_SANITIZE=ON -DKELMORIA_BUILD_BENCHMARKS=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  test_stage "sanitizer tests" "$build_san" "$@"
fi
