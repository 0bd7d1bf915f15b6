#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test
# suite. Exits non-zero when anything fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELMORIA_BUILD_DIR:-$here/build}"
"$here/scripts/deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELMORIA_BUILD_TESTS=ON -DKELMORIA_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$(nproc)"
# Widget tests run on the offscreen platform; tests that draw with OpenGL
# need an X server, which xvfb-run gives the whole run.
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure --parallel "$(nproc)" "$@"
