#!/usr/bin/env bash
# Runs a Windows program under wine, headless and quiet, in its own wine
# prefix: scripts/wine.sh PREFIX PROGRAM.exe [arguments...]
# The first use makes the prefix (some seconds), one caller at a time; the
# prefix's wine server ends by itself shortly after the last program.
set -euo pipefail
prefix=$1
shift
mkdir -p "$prefix"
export WINEPREFIX
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEDEBUG=-all
# No display, no installer dialogs for the .NET and HTML runtimes.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then wine wineboot --init >/dev/null 2>&1; fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
