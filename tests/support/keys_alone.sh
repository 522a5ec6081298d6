#!/usr/bin/env bash
# The window worked by the keys alone as a user would, on an X display:
#  - started in a folder with a table it never saw: Tab Tab, a description,
#    Alt+V, Enter on the completion box; it must write the same bytes as
#    the converter and end with 0;
#  - a table with a stray letter: Escape on the question before writing
#    keeps the earlier file and the window, Alt+V and Yes write the
#    converter's bytes, and the program ends with 0;
#  - a start ended by Alt+F4, which must end with 0 and leave the folder as
#    it was.
# --wine: quildor.exe and quildor-convert.exe under Wine, on the display
# that Wine draws on (run it in scripts/wine-session); --qt: the Qt window
# and quildor-convert, on a virtual display of its own.
# Usage: keys_alone.sh --wine|--qt WINDOW_PROGRAM CONVERTER
set -euo pipefail
# Every key goes only once the window is ready for it: the window meant for
# it is the one with the keyboard focus (asked of the X server), and under
# Wine also the active window with the focus on the control meant for it,
# and a typed text is in its box before the next key (asked of Windows by
# window_probe). Nothing waits for a time; a bound of two minutes ends a
# wait for a program that hangs.
kind=$1
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ "$kind" = --qt ] && [ -z "${QUILDOR_KEYS_DISPLAY:-}" ]; then
  export QUILDOR_KEYS_DISPLAY=1
  exec "$top/scripts/virtual-display" "$0" "$@"
fi
window_program=$2
converter=$3
probe=${4:-}
: "${DISPLAY:?keys_alone.sh needs the display that the window is drawn on}"
run=()
encoding=UTF-8
case "$kind" in
  --wine) run=(wine); encoding=CP1252  # the Windows programs write the code page
          [ -n "$probe" ] || { echo "keys_alone.sh --wine needs the window probe" >&2; exit 2; } ;;
  --qt) export QT_QPA_PLATFORM=xcb ;;
  *) echo "usage: keys_alone.sh --wine WINDOW_PROGRAM CONVERTER PROBE | --qt WINDOW_PROGRAM CONVERTER" >&2
     exit 2 ;;
esac
main_title="Mathcad to Rebar Format Conversion v2.2"
box_title="Quildor Windows Application"
# The form's controls and the message boxes' buttons, as Windows numbers them.
target_box=1000 browse_button=1001 description_box=1002 ok_button=1 yes_button=6 no_button=7
work=$(mktemp -d)
program_pid=
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "keys_alone: $*" >&2
  exit 1
}

bound=1200  # two minutes of polls
poll() { sleep 0.1; }

# The X window of the first shown window with this title, other than
# EXCEPT, once there.
x_window() {
  local title=$1 except=${2:-} found=
  for _ in $(seq "$bound"); do
    found=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -vx "${except:-none}" | head -1 || true)
    [ -n "$found" ] && break
    poll
  done
  echo "$found"
}

# Waits until the X window has the keyboard focus, giving it the focus as a
# click would where it has not.
x_focused() {
  local id=$1
  for _ in $(seq "$bound"); do
    [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$id" ] && return 0
    xdotool windowfocus "$id" 2>/dev/null || true
    poll
  done
  return 1
}

# Waits until the window TITLE (other than the X window EXCEPT) takes keys,
# under Wine with the focus on CONTROL (any of its controls where none is
# named); its X window in $window.
ready() {
  local title=$1 control=${2:-} except=${3:-}
  window=$(x_window "$title" "$except")
  [ -n "$window" ] || fail "no window \"$title\""
  # The X focus first, as a click would give it: under Wine that also makes
  # the window the active one where another program's start took that.
  x_focused "$window" || fail "\"$title\" did not get the keys"
  if [ "$kind" = --wine ]; then
    wine "$probe" focus "$title" $control >/dev/null || fail "\"$title\" did not take the focus"
  fi
}

# Waits until the box CONTROL of the main window holds TEXT (under Wine).
holds() {
  if [ "$kind" = --wine ]; then
    wine "$probe" text "$main_title" "$1" "$2" >/dev/null || fail "the box $1 does not hold \"$2\""
  fi
}

# Waits until the X window is gone.
x_gone() {
  for _ in $(seq "$bound"); do
    xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$1" || return 0
    poll
  done
  return 1
}

start_program() {
  (cd "$1" && exec "${run[@]}" "$window_program") &
  program_pid=$!
  ready "$main_title" "$target_box"
}

# Waits for the program's end; its exit status in $status. Wine's launcher
# may end before the program's windows do: the window is watched too.
wait_for_end() {
  status=0
  wait "$program_pid" || status=$?
  program_pid=
  if [ "$kind" = --wine ]; then
    wine "$probe" gone "$main_title" >/dev/null || fail "the main window is still there"
  fi
}

# Converts the table of FOLDER with the converter into reinf.inp there.
convert() {
  local folder=$1
  shift
  (cd "$folder" && "${run[@]}" "$converter" "$@" reinf.inp 2>/dev/null) ||
    fail "the converter did not convert the table of $(basename "$folder")"
}

# A table: random lines in Mathcad's columns, with continuations, every
# value within its columns.
mkdir -p "$work/window" "$work/converter" "$work/asked" "$work/asked-converter" "$work/closed"
awk -v seed=7 'BEGIN {
  srand(seed)
  for (line = 0; line < 400; ++line) {
    text = ""
    for (f = 0; f < 16; ++f) {
      if (f == 0) v = rand() < 0.2 ? -1 : 1 + int(rand() * 9)
      else if (f == 1) v = 100 + rand() * 712
      else if (f == 4) v = rand() * 99
      else if (f == 5 || f == 6) v = rand() * 9.9
      else v = (rand() - 0.3) * 40
      text = text sprintf("%8.3f", v)
    }
    printf "%s\r\n", text
  }
}' > "$work/window/REINF.PRN"
cp "$work/window/REINF.PRN" "$work/converter/REINF.PRN"
description="Box culvert 2 x 3.0 - Brücke"

# The description's letter beyond the keyboard's own gets a key of its own
# before any program starts: xdotool would otherwise map a spare key for it
# only while it types, and a busy program that reads the key after the map
# is undone gets another letter or none.
if [ "$(xmodmap -pke | grep -c ' udiaeresis ')" -eq 0 ]; then
  spare=$(xmodmap -pke | awk '$2 > 8 && NF == 3 && !found { print $2; found = 1 }')
  [ -n "$spare" ] || fail "no spare key on the display for the letter ü"
  xmodmap -e "keycode $spare = udiaeresis Udiaeresis"
fi
start_program "$work/window"
xdotool key Tab
ready "$main_title" "$browse_button"
xdotool key Tab
ready "$main_title" "$description_box"
xdotool type --delay 30 "$description"
holds "$description_box" "$description"
xdotool key alt+v
ready "$box_title" "$ok_button"
xdotool key Return
wait_for_end
[ "$status" -eq 0 ] || fail "the program ended with $status"
convert "$work/converter" -d "$description"
cmp "$work/window/reinf.inp" "$work/converter/reinf.inp" ||
  fail "the window and the converter wrote different bytes"
# The description line as typed, in the encoding the programs write it in.
printf '*        %s\r\n' "$description" | iconv -f UTF-8 -t "$encoding" > "$work/line"
cmp -n "$(stat -c %s "$work/line")" "$work/line" "$work/window/reinf.inp" ||
  fail "the description line is not the one typed"

# A stray letter in line 5: the question before writing.
sed '5s/^\(.\{12\}\)./\1x/' "$work/window/REINF.PRN" > "$work/asked/REINF.PRN"
cp "$work/asked/REINF.PRN" "$work/asked-converter/REINF.PRN"
printf 'earlier output\r\n' > "$work/asked/reinf.inp"
start_program "$work/asked"
xdotool key alt+v
ready "$box_title" "$no_button"
box=$window
xdotool key Escape
x_gone "$box" || fail "Escape did not end the question"
ready "$main_title"
kill -0 "$program_pid" 2>/dev/null || fail "the window closed after No"
[ "$(cat "$work/asked/reinf.inp")" = "$(printf 'earlier output\r\n')" ] || fail "No changed the earlier file"
[ "$(ls "$work/asked")" = "$(printf 'REINF.PRN\nreinf.inp')" ] || fail "No left files behind"
xdotool key alt+v
ready "$box_title" "$no_button" "$box"
box=$window
xdotool key y
x_gone "$box" || fail "Yes did not end the question"
ready "$box_title" "$ok_button" "$box"
xdotool key Return
wait_for_end
[ "$status" -eq 0 ] || fail "after Yes the program ended with $status"
convert "$work/asked-converter"
cmp "$work/asked/reinf.inp" "$work/asked-converter/reinf.inp" ||
  fail "after Yes the window and the converter wrote different bytes"

# Alt+F4 ends it too, asking nothing and writing nothing.
start_program "$work/closed"
xdotool key alt+F4
wait_for_end
[ "$status" -eq 0 ] || fail "after Alt+F4 the program ended with $status"
[ -z "$(ls -A "$work/closed")" ] || fail "Alt+F4 left files behind"
echo "keys_alone: the keys alone wrote the converter's bytes, asked before a table that looks wrong, and every end gave 0"
