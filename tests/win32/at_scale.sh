#!/usr/bin/env bash
# Runs COMMAND with Wine's screen at DPI dots per inch (its LogPixels), in
# the Wine session's prefix, and puts the prefix's own setting back after
# it, whatever its end. Run it in scripts/wine-session, one at a time with
# the other tests that show windows: they share the prefix's screen.
# Usage: at_scale.sh DPI COMMAND [ARGUMENT...]
set -euo pipefail
dpi=$1
shift
key='HKCU\Control Panel\Desktop'
before=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" { print $3 }' || true)
restore() {
  if [ -n "$before" ]; then
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((before))" /f >/dev/null 2>&1 || true
  else
    wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
  fi
}
trap restore EXIT
if ! wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1; then
  echo "at_scale.sh: Wine's screen could not be set to $dpi dots per inch" >&2
  exit 1
fi
QUILDOR_TEST_DPI=$dpi "$@"
