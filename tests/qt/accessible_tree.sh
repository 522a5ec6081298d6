#!/usr/bin/env bash
# The Qt window as a screen reader reads it (accessible_tree.py), on a
# virtual display of its own and with a session bus of its own, on which
# the accessibility bus and its registry start as they do on a desktop.
# Usage: accessible_tree.sh WINDOW_PROGRAM
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ -z "${QUILDOR_A11Y_SESSION:-}" ]; then
  export QUILDOR_A11Y_SESSION=1
  exec "$top/scripts/virtual-display" dbus-run-session -- "$0" "$@"
fi
# Debian's Python, which has Debian's pyatspi, whatever python3 comes first
# on the PATH.
exec /usr/bin/python3 "$top/tests/qt/accessible_tree.py" "$@"
