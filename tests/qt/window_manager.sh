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
# The main window is 400 pixels wide at 100, 100, a message box centred
# over it and the About box at its place from its client area, each wholly
# on the screen. Nothing waits for a time: every step waits for the state
# it needs (a window framed, its actions settled, the focus, a menu open, a
# box gone); a bound of two minutes ends a wait for a program that hangs.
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

# Polls COMMAND... until it succeeds, quietly; at the bound runs it once
# more, to say what it found, and fails.
until_holds() {
  for _ in $(seq "$bound"); do
    "$@" 2>/dev/null && return 0
    poll
  done
  "$@" || fail "gave up waiting"
}

# The X window of the shown window with this title, once the window manager
# has framed it and told what it allows: its id in $window.
framed() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
  [ -n "$id" ] || { echo "window_manager: no window \"$1\"" >&2; return 1; }
  xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = ' ||
    { echo "window_manager: \"$1\" is not framed" >&2; return 1; }
  case "$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)" in
    *ACTION_CLOSE*) window=$id ;;
    *) echo "window_manager: \"$1\" offers no actions yet" >&2; return 1 ;;
  esac
}
managed() { until_holds framed "$1"; }

# Whether the window WINDOW titled TITLE offers close and move, neither
# maximise nor resize, and asks for no minimise and maximise. The window
# manager may tell its actions in steps, as the window's hints reach it:
# the test waits for them to settle.
allows() {
  local title=$1 allowed hints functions
  allowed=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS 2>/dev/null || true)
  case "$allowed" in *ACTION_CLOSE*) ;; *) echo "window_manager: \"$title\" cannot be closed: $allowed" >&2; return 1 ;; esac
  case "$allowed" in *MAXIMIZE*|*ACTION_RESIZE*)
    echo "window_manager: \"$title\" may be maximised or resized: $allowed" >&2; return 1 ;; esac
  if [ "$manager" = metacity ]; then
    case "$allowed" in *MINIMIZE*) echo "window_manager: \"$title\" may be minimised: $allowed" >&2; return 1 ;; esac
  fi
  hints=$(xprop -id "$window" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= //p')
  [ -n "$hints" ] || { echo "window_manager: \"$title\" asks for no frame of its own" >&2; return 1; }
  functions=$(echo "$hints" | cut -d, -f2 | tr -d ' ')
  (( (functions & 0x1) == 0 )) || { echo "window_manager: \"$title\" asks for every function: $hints" >&2; return 1; }
  (( (functions & 0x8) == 0 )) || { echo "window_manager: \"$title\" asks for minimise: $hints" >&2; return 1; }
  (( (functions & 0x10) == 0 )) || { echo "window_manager: \"$title\" asks for maximise: $hints" >&2; return 1; }
  (( (functions & 0x20) != 0 )) || { echo "window_manager: \"$title\" asks for no close: $hints" >&2; return 1; }
}
check() { until_holds allows "$1"; }

# The frame of the X window ID on the screen: "x y width height" in
# $frame, and its client area's corner in $client.
frame_of() {
  local id=$1 x y width height left right top bottom
  read -r x y width height < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                                                     /^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print x, y, w, h }')
  IFS=', ' read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
  frame="$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
  client="$x $y"
}

# Whether the frame "x y width height" lies wholly on the screen.
on_screen() {
  local x y width height screen_width screen_height
  read -r x y width height <<<"$1"
  read -r screen_width screen_height < <(xdotool getdisplaygeometry)
  (( x >= 0 && y >= 0 && x + width <= screen_width && y + height <= screen_height ))
}

# Whether the box BOX titled TITLE stands centred over the main window's
# frame (within a pixel), wholly on the screen.
centred() {
  local title=$1 box_frame main_frame bx by bw bh mx my mw mh
  frame_of "$window"; box_frame=$frame
  frame_of "$main"; main_frame=$frame
  read -r bx by bw bh <<<"$box_frame"
  read -r mx my mw mh <<<"$main_frame"
  local dx=$(( (2 * bx + bw) - (2 * mx + mw) )) dy=$(( (2 * by + bh) - (2 * my + mh) ))
  if (( dx < -2 || dx > 2 || dy < -2 || dy > 2 )); then
    echo "window_manager: \"$title\" at $box_frame is not centred over the main window at $main_frame" >&2
    return 1
  fi
  on_screen "$box_frame" || { echo "window_manager: \"$title\" at $box_frame is not wholly on the screen" >&2; return 1; }
}

# Whether the About box stands at its place in the template: its frame's
# corner below and to the right of the corner of the main window's client
# area, inside the main window, wholly on the screen.
at_template_place() {
  local ax ay aw ah cx cy mx my mw mh
  frame_of "$window"; read -r ax ay aw ah <<<"$frame"
  frame_of "$main"; read -r cx cy <<<"$client"; read -r mx my mw mh <<<"$frame"
  if (( ax <= cx || ay <= cy || ax >= mx + mw || ay >= my + mh )); then
    echo "window_manager: the About box at $ax $ay is not at its place from the main window's client area at $cx $cy" >&2
    return 1
  fi
  on_screen "$ax $ay $aw $ah" || { echo "window_manager: the About box at $ax $ay $aw $ah is off the screen" >&2; return 1; }
}

# Whether the main window has the outer size it asks for at 100 %: 400
# wide, and 250 high unless the window manager's title bar leaves the form
# too little room, when it is higher by what the form needs.
main_size() {
  local x y width height
  frame_of "$main"; read -r x y width height <<<"$frame"
  (( width == 400 && height >= 250 && height <= 250 + 40 )) ||
    { echo "window_manager: the main window is $width x $height, not 400 x 250" >&2; return 1; }
  [ "$x $y" = "100 100" ] || { echo "window_manager: the main window's frame is at $x $y, not 100 100" >&2; return 1; }
}

# Whether the X window has the keyboard focus; gives it the focus as a
# click would where it has not.
has_focus() {
  [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ] && return 0
  xdotool windowactivate "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
  return 1
}

# Gives the window the keys and presses them.
keys() {
  local id=$1
  shift
  until_holds has_focus "$id"
  xdotool key "$@"
}

# Whether a drop-down menu of the program is shown.
menu_open() {
  local id
  for id in $(xdotool search --onlyvisible --classname quildor 2>/dev/null); do
    case "$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null)" in *_MENU*) return 0 ;; esac
  done
  echo "window_manager: no menu open" >&2
  return 1
}

# Whether no window with this title is shown any more.
gone() {
  [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ] && return 0
  echo "window_manager: \"$1\" is still there" >&2
  return 1
}

main_title="Mathcad to Rebar Format Conversion v2.2"
(cd "$work" && exec "$program") &
pids+=($!)
managed "$main_title"
main=$window
check "$main_title"
until_holds main_size
keys "$main" alt+h
until_holds menu_open
xdotool key Return
managed "About Quildor"
check "About Quildor"
until_holds at_template_place
keys "$window" Escape
until_holds gone "About Quildor"
# No table in the folder: Convert Data says so in a message box.
keys "$main" alt+v
managed "Quildor Windows Application"
check "the message box"
until_holds centred "the message box"
echo "window_manager: under $manager the main window is 400 wide at 100, 100; the main window, the About box and a message box offer close and neither maximise nor resize, and none asks for minimise or maximise; the message box is centred over the main window, the About box at its place"

if [ -n "$form_test" ]; then
  for factor in 1 1.5; do
    (cd "$work" && QUILDOR_FRAMED=1 QT_SCALE_FACTOR=$factor "$form_test" everyControlInsideTheWindow) ||
      fail "the form is not whole under $manager at scale $factor"
  done
fi
