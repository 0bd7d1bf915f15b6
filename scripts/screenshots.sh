#!/usr/bin/env bash
# Builds the window tests and lets them keep what they show: PNG pictures
# of the sales windows at 1280 x 800 under German settings, in the folder
# given (default: build/screenshots). The same tests check the windows in
# the ordinary run; here they also save each picture.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELMORIA_BUILD_DIR:-$here/build}"
out="$(mkdir -p "${1:-$build/screenshots}" && cd "${1:-$build/screenshots}" && pwd)"
tests=(sales_masterdata_ui_adressliste_tests sales_masterdata_ui_artikeledit_tests
       sales_masterdata_ui_artikel_tests sales_masterdata_ui_artikelliste_tests
       sales_masterdata_ui_warenkorb_tests sales_masterdata_ui_lager_tests)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORIA_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --parallel "${KELMORIA_JOBS:-$(nproc)}" --target "${tests[@]}"
for t in "${tests[@]}"; do
  LANG=de_DE.UTF-8 LANGUAGE=de QT_QPA_PLATFORM=offscreen KELMORIA_SCREENSHOT_DIR="$out" \
    "$build/bin/$t" --gtest_brief=1
done
echo "screenshots in $out"
