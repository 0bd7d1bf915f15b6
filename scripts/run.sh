#!/usr/bin/env bash
# Installs what is missing, builds every program and starts Merkant.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELMORIA_BUILD_DIR:-$here/build}"
# One Merkant per user: its embedded databases open in one program only, and
# a rebuild would replace the program under the running one. The lock is
# held by the program started at the end (it inherits the descriptor).
lock="${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/kelmoria-merkant-$(id -u).lock"
exec 9>>"$lock"
if ! flock -n 9; then
  running="$(pgrep -u "$(id -u)" -x Merkant | tr '\n' ' ' || true)"
  echo "Merkant läuft bereits${running:+ (Prozess ${running% })}; ein zweites Exemplar wird nicht gestartet." >&2
  exit 1
fi
"$here/scripts/deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# every program (and the catalogue server's library), so that the others
# can be started from "$build/bin" afterwards
cmake --build "$build" --parallel "$(nproc)" --target kelmoria-db Merkant Datorin Cadopus Vistrel Pfadix \
  Prevalo Bakfold Nutzora Rekova katalia-server Katalia kelmoria_locale

# First start: without a registered tenant list (or when its file is gone)
# an embedded demo installation is made: a tenant list with the tenant
# "Demo", which has no own address yet and no user password.
registered_value() {
  local hive="${KELMORIA_REGISTRY_ROOT:-${XDG_CONFIG_HOME:-$HOME/.config}/kelmoria5}/HKLM.json"
  [ -f "$hive" ] || return 0
  grep -A1 "\"$1\"" "$hive" | sed -n 's/.*"string": *"\(.*\)".*/\1/p' | head -n 1
}
list="$(registered_value MANDANT_DB_LOKAL || true)"
if [ -z "$list" ] || { [ "${list#*:}" = "$list" ] && [ ! -f "$list" ]; }; then
  demo="${XDG_DATA_HOME:-$HOME/.local/share}/kelmoria5/demo"
  mkdir -p "$demo"
  # Each step builds under a temporary name and renames only when complete,
  # so after an interrupted run the missing pieces are simply made again.
  if [ ! -f "$demo/mandanten.fdb" ]; then
    # a tenant left without its list is kept aside, not overwritten
    [ -f "$demo/demo.fdb" ] && mv "$demo/demo.fdb" "$demo/demo.fdb.$(date +%Y%m%d-%H%M%S)"
    "$build/bin/kelmoria-db" create-tenant-list "$demo/mandanten.fdb"
  fi
  if [ ! -f "$demo/demo.fdb" ]; then
    "$build/bin/kelmoria-db" create-tenant "$demo/mandanten.fdb" "$demo/demo.fdb" Demo
  fi
  "$build/bin/kelmoria-db" register "$demo/mandanten.fdb"
fi
# The data manager installs manufacturers' data into the data folder; the
# demo installation gets one of its own when none is set.
demodata="${XDG_DATA_HOME:-$HOME/.local/share}/kelmoria5/demo/daten"
datafolder="$(registered_value Datenpfad || true)"
if [ -z "$datafolder" ]; then
  "$build/bin/kelmoria-db" set-data-folder "$demodata"
  datafolder="$demodata"
fi
# The demo data folder gets the demo manufacturer's catalogue (Varda, from
# data-manager/demo/catalogue), packed by our own tools and installed the
# way the data manager installs any package. A folder of the dealer's own
# is left alone.
if [ "$datafolder" = "$demodata" ] && [ ! -f "$demodata/ocd/varda.fdb" ]; then
  mkdir -p "$build/demo-catalogue"
  "$build/bin/kelmoria-db" create-demo-catalogue "$here/data-manager/demo/catalogue" "$build/demo-catalogue/varda.ocd"
  "$build/bin/kelmoria-db" install-package "$build/demo-catalogue/varda.ocd"
fi
# The planning-only mode (scripts/run.sh -planung) has a database of its
# own; the demo installation gets one when none is registered.
if [ -z "$(registered_value MANDANT_DB_LIGHT || true)" ]; then
  planning="${XDG_DATA_HOME:-$HOME/.local/share}/kelmoria5/demo/planung.fdb"
  mkdir -p "$(dirname "$planning")"
  [ -f "$planning" ] && mv "$planning" "$planning.$(date +%Y%m%d-%H%M%S)"
  "$build/bin/kelmoria-db" create-planning "$planning"
fi
exec "$build/bin/Merkant" "$@"
