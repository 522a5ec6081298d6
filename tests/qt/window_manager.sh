#!/usr/bin/env bash
# The Qt window under a real window manager on a virtual display of its own:
# the main window, the About box and a message box each ask for a frame with
# title and close only (Motif hints without minimise and maximise, a fixed
# size), and the window manager allows neither maximising nor resizing them.
# Metacity follows the hints whole and offers no minimising either. Openbox
# draws its minimise and maximise buttons whatever a window's hints say, and
# allows minimising: there those are asked for, not looked for.
# With FORM_TEST (tst_main_window), the form's test runs under the same
# window manager at the scales 1 and 1.5: whatever frame it draws, every
# control is in view and the form shows no scroll bar.
# Nothing waits for a time; a bound of two minutes ends a wait for a program
# that hangs.
# Usage: window_manager.sh openbox|metacity WINDOW_PROGRAM [FORM_TEST]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ -z "${QUILDOR_WM_DISPLAY:-}" ]; then
  export QUILDOR_WM_DISPLAY=1
  exec "$top/scripts/virtual-display" "$0" "$@"
fi
manager=$1
program=$2
form_test=${3:-}
export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window_manager: $*" >&2
  exit 1
}
bound=1200
poll() { sleep 0.1; }

case "$manager" in
  openbox) HOME=$work openbox --sm-disable >/dev/null 2>&1 & ;;
  metacity) HOME=$work dbus-run-session -- metacity --sm-disable >/dev/null 2>&1 & ;;
  *) fail "no such window manager: $manager" ;;
esac
pids+=($!)
for _ in $(seq "$bound"); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  poll
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "$manager did not start"

# The X window of the shown window with this title, once the window manager
# has told what it allows; the allowed actions in $allowed.
managed() {
  local id=
  for _ in $(seq "$bound"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then
      allowed=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS 2>/dev/null || true)
      case "$allowed" in *ACTION_CLOSE*) break ;; esac
    fi
    poll
  done
  [ -n "$id" ] || fail "no window \"$1\""
  window=$id
}

# The window WINDOW titled TITLE: close and move offered, neither maximise
# nor resize; asked for without minimise and maximise.
check() {
  local title=$1
  case "$allowed" in *ACTION_CLOSE*) ;; *) fail "\"$title\" cannot be closed: $allowed" ;; esac
  case "$allowed" in *MAXIMIZE*|*ACTION_RESIZE*) fail "\"$title\" may be maximised or resized: $allowed" ;; esac
  if [ "$manager" = metacity ]; then
    case "$allowed" in *MINIMIZE*) fail "\"$title\" may be minimised: $allowed" ;; esac
  fi
  local hints functions
  hints=$(xprop -id "$window" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= //p')
  [ -n "$hints" ] || fail "\"$title\" asks for no frame of its own"
  functions=$(echo "$hints" | cut -d, -f2 | tr -d ' ')
  (( (functions & 0x1) == 0 )) || fail "\"$title\" asks for every function: $hints"
  (( (functions & 0x8) == 0 )) || fail "\"$title\" asks for minimise: $hints"
  (( (functions & 0x10) == 0 )) || fail "\"$title\" asks for maximise: $hints"
  (( (functions & 0x20) != 0 )) || fail "\"$title\" asks for no close: $hints"
}

# Gives the window the keys and presses them.
keys() {
  local id=$1
  shift
  for _ in $(seq "$bound"); do
    [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$id" ] && break
    xdotool windowactivate "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null || true
    poll
  done
  xdotool key "$@"
}

main_title="Mathcad to Rebar Format Conversion v2.2"
(cd "$work" && exec "$program") &
pids+=($!)
managed "$main_title"
main=$window
check "$main_title"
keys "$main" alt+h Return
managed "About Quildor"
check "About Quildor"
keys "$window" Escape
# No table in the folder: Convert Data says so in a message box.
keys "$main" alt+v
managed "Quildor Windows Application"
check "the message box"
echo "window_manager: under $manager the main window, the About box and a message box offer close and neither maximise nor resize, and none asks for minimise or maximise"

if [ -n "$form_test" ]; then
  for factor in 1 1.5; do
    (cd "$work" && QUILDOR_FRAMED=1 QT_SCALE_FACTOR=$factor "$form_test" everyControlInsideTheWindow) ||
      fail "the form is not whole under $manager at scale $factor"
  done
fi
