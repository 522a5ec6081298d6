#!/usr/bin/env bash
# Runs COMMAND once every letter that the keys tests type beyond the
# display's keymap (the "ü" of their description) has a key of its own on
# the X display. xdotool binds such a letter to a spare key only while it
# types it; on a busy machine Wine can read the key press after the binding
# is gone, and the letter is lost. A lasting binding takes that race away.
# Usage: lasting_keys.sh COMMAND [ARGUMENT...]
set -euo pipefail
: "${DISPLAY:?lasting_keys.sh needs the display that the keys are typed on}"
for letter in udiaeresis; do
  if ! xmodmap -pke | grep -q " $letter "; then
    spare=$(xmodmap -pke | awk 'NF == 3 && $2 > 8 { print $2; exit }')
    if [ -z "$spare" ]; then
      echo "lasting_keys: the display has no spare key for $letter" >&2
      exit 1
    fi
    xmodmap -e "keycode $spare = $letter"
  fi
done
exec "$@"
