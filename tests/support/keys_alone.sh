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
kind=$1
if [ "$kind" = --qt ] && [ -z "${QUILDOR_KEYS_DISPLAY:-}" ]; then
  export QUILDOR_KEYS_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
window_program=$2
converter=$3
: "${DISPLAY:?keys_alone.sh needs the display that the window is drawn on}"
run=()
encoding=UTF-8
case "$kind" in
  --wine) run=(wine); encoding=CP1252 ;;  # the Windows programs write the code page
  --qt) export QT_QPA_PLATFORM=xcb ;;
  *) echo "usage: keys_alone.sh --wine|--qt WINDOW_PROGRAM CONVERTER" >&2; exit 2 ;;
esac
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

# The X window of the first window of the program with this title, once
# there, given the keys; nothing after 60 seconds.
window_named() {
  local title=$1 found=
  for _ in $(seq 600); do
    found=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
    [ -n "$found" ] && break
    if ! kill -0 "$program_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -n "$found" ]; then
    xdotool windowfocus --sync "$found" 2>/dev/null || xdotool windowfocus "$found" 2>/dev/null || true
  fi
  echo "$found"
}

# Waits until the X window is gone (10 seconds at most).
window_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

start_program() {
  (cd "$1" && exec "${run[@]}" "$window_program") &
  program_pid=$!
  [ -n "$(window_named "Mathcad to Rebar Format Conversion v2.2")" ] || fail "the main window did not come"
}

# Waits for the program's end; its exit status in $status.
wait_for_end() {
  status=0
  wait "$program_pid" || status=$?
  program_pid=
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

start_program "$work/window"
xdotool key --delay 50 Tab Tab
xdotool type --delay 30 "$description"
xdotool key --delay 50 alt+v
[ -n "$(window_named "Quildor Windows Application")" ] || fail "no completion box"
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
xdotool key --delay 50 alt+v
box=$(window_named "Quildor Windows Application")
[ -n "$box" ] || fail "no question before writing a table that looks wrong"
xdotool key Escape
window_gone "$box" || fail "Escape did not end the question"
kill -0 "$program_pid" 2>/dev/null || fail "the window closed after No"
[ "$(cat "$work/asked/reinf.inp")" = "$(printf 'earlier output\r\n')" ] || fail "No changed the earlier file"
[ "$(ls "$work/asked")" = "$(printf 'REINF.PRN\nreinf.inp')" ] || fail "No left files behind"
[ -n "$(window_named "Mathcad to Rebar Format Conversion v2.2")" ] || fail "the window is gone after No"
xdotool key --delay 50 alt+v
box=$(window_named "Quildor Windows Application")
[ -n "$box" ] || fail "no question the second time"
xdotool key y
window_gone "$box" || fail "Yes did not end the question"
[ -n "$(window_named "Quildor Windows Application")" ] || fail "no completion box after Yes"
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
