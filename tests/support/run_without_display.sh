#!/usr/bin/env bash
# scripts/run where no display can be reached says what it needs and ends
# with 1, before it builds anything.
# Usage: run_without_display.sh RUN_SCRIPT
set -uo pipefail
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>&1 </dev/null)
status=$?
if [ "$status" -ne 1 ]; then
  echo "run_without_display: scripts/run ended with $status, not 1: $said" >&2
  exit 1
fi
case "$said" in
  *"the window needs a display"*) echo "run_without_display: $said" ;;
  *) echo "run_without_display: scripts/run does not say it needs a display: $said" >&2; exit 1 ;;
esac
