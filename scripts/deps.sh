#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running need.
# Does nothing when all of them are present.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config gettext
  # windows, printing, OpenGL
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl1-mesa-dev libglu1-mesa-dev
  libgl1-mesa-dri fonts-liberation2
  # Firebird client, embedded engine and tools
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
  # compression, pictures, text, crypto, network
  libbz2-dev zlib1g-dev libjpeg-dev libpcre2-dev libcrypt-dev libssl-dev libcurl4-openssl-dev
  libcpp-httplib-dev nlohmann-json3-dev libpugixml-dev libspdlog-dev libxlsxwriter-dev libcgal-dev
  # hand-over to the desktop mail client
  xdg-utils
  # photo rendering
  povray
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libdxflib-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "Die Pakete ${missing[*]} fehlen; bitte als root installieren." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
