#!/usr/bin/env bash
# scripts/wine-test with a stand-in for Wine: a launch that Wine gives up
# at once is made again and said; a program's own failure, said or silent,
# is its own and is not repeated. How soon counts as at once is set here,
# so that no case depends on how fast a busy machine starts the stand-ins.
set -u
export QUILDOR_WINE_GAVE_UP_MS=600000
wine_test=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Gives up at once, silently, the first time; then runs and ends with 3.
cat >"$dir/flaky-wine" <<'W'
#!/bin/sh
if [ ! -f "$(dirname "$0")/started" ]; then touch "$(dirname "$0")/started"; exit 1; fi
echo "ran $*"; exit 3
W
# Every run ends with 1: once with a word, once without.
printf '#!/bin/sh\necho "crashed"; exit 1\n' >"$dir/saying-wine"
printf '#!/bin/sh\nexit 1\n' >"$dir/silent-wine"
chmod +x "$dir"/*-wine

out=$("$wine_test" "$dir/flaky-wine" prog.exe a 2>"$dir/err"); status=$?
[ "$status" = 3 ] || fail "status $status after the launch made again"
[ "$out" = "ran prog.exe a" ] || fail "output '$out'"
grep -q "starting it again" "$dir/err" || fail "the second launch was not said"

out=$("$wine_test" "$dir/saying-wine" prog.exe 2>"$dir/err"); status=$?
[ "$status" = 1 ] && [ "$out" = crashed ] && [ ! -s "$dir/err" ] || fail "a failure with output was repeated"

rm -f "$dir/started"
touch "$dir/count"
printf '#!/bin/sh\necho x >>"%s/count"\nexit 1\n' "$dir" >"$dir/silent-wine"
"$wine_test" "$dir/silent-wine" prog.exe 2>/dev/null; status=$?
[ "$status" = 1 ] || fail "status $status of a launch that failed twice"
[ "$(wc -l <"$dir/count")" = 2 ] || fail "a silent failure was started $(wc -l <"$dir/count") times, not twice"

# A silent failure that took longer than Wine gives up in is the program's.
: >"$dir/count"
QUILDOR_WINE_GAVE_UP_MS=0 "$wine_test" "$dir/silent-wine" prog.exe 2>/dev/null; status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$dir/count")" = 1 ] || fail "a slow silent failure was repeated"
echo "wine-test: all cases as expected"
