#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running need
# and generates the German locale the tests use. Does nothing when all of
# it is present, so it can run before every build.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config gettext
  # windows, printing, OpenGL
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl1-mesa-dev libglu1-mesa-dev
  libgl1-mesa-dri fonts-liberation2
  # Qt's own texts (standard buttons, file and print dialogs) in German
  qt6-translations-l10n
  # icons of actions, buttons and menus (SVG, drawn through Qt's SVG icon engine)
  breeze-icon-theme libqt6svg6
  # Firebird client, embedded engine and tools
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
  # Firebird server: tests start a private instance; the system service is never used
  firebird3.0-server
  # compression, pictures, text, crypto, network
  libbz2-dev zlib1g-dev libjpeg-dev libpcre2-dev libcrypt-dev libssl-dev libcurl4-openssl-dev
  libcpp-httplib-dev libboost-dev nlohmann-json3-dev libpugixml-dev libspdlog-dev libxlsxwriter-dev libcgal-dev
  # Paradox tables of installed manufacturer data
  pxlib-dev
  # dBase tables of the address and article import
  libshp-dev
  # Excel workbooks of the address and article import (.xlsx, .xls)
  libzip-dev libfreexl-dev
  # 3DS models imported into the planner
  lib3ds-dev
  # hand-over to the desktop mail client
  xdg-utils
  # photo rendering; the scenes include its standard colours (colors.inc)
  povray povray-includes
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libdxflib-dev
  # an independent reader of the appointment's iCalendar file
  python3-icalendar
  # the expression engines' benchmarks compare with muparser's bytecode
  libmuparser-dev
  # a second DXF reader that checks our files, and the German locale
  python3-ezdxf locales
  # text of written PDFs in the report tests
  poppler-utils
  # a second XML reader that checks the written OEX orders against their structure
  libxml2-utils
  # a second X3D reader that checks the planner's X3D files
  assimp-utils
  # second RTF reader the rich-text tests and benchmark compare with
  unrtf
)

# The German locale of the number-format tests.
LOCALE=de_DE.UTF-8

have_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && have_locale && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "Die Pakete ${missing[*]} oder das Locale $LOCALE fehlen; bitte als root installieren." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! have_locale; then
  echo "Generating the locale $LOCALE"
  # Uncomment it in locale.gen (or add it) so that later runs of
  # locale-gen keep it, then build it.
  if grep -q "^# *$LOCALE UTF-8" /etc/locale.gen 2>/dev/null; then
    "${SUDO[@]}" sed -i "s/^# *$LOCALE UTF-8/$LOCALE UTF-8/" /etc/locale.gen
  elif ! grep -q "^$LOCALE UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$LOCALE UTF-8" | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${SUDO[@]}" locale-gen --keep-existing >/dev/null
  have_locale || { echo "Das Locale $LOCALE konnte nicht erzeugt werden." >&2; exit 1; }
fi
