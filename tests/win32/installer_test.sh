#!/usr/bin/env bash
# The Windows installer as a user and IT meet it, under Wine (run it in
# scripts/wine-session):
#  - msiexec /i quietly puts the programs, the licence and the users' guide
#    into the user's programs folder, the Start menu's entry, and "Open
#    Quildor here" on folders and folder backgrounds, whose command starts
#    the launcher with the folder;
#  - each entry, run as Explorer runs it, opens the window on the table of
#    that folder; the launcher given a REINF.PRN opens it on its folder, and
#    refuses anything but a folder or a REINF.PRN; the installed quildor.exe is worked by the keys alone and
#    writes what the installed quildor-convert.exe writes;
#  - installing the same version again, and then a higher version, leaves
#    one installed copy; the older over the newer is refused;
#  - msiexec /x leaves no file, shortcut or registry entry behind.
# Usage: installer_test.sh MSI HIGHER_MSI HIGHER_VERSION WINDOW_PROBE SHELL_VERB
set -euo pipefail
msi=$1 higher_msi=$2 higher_version=$3 probe=$4 shell_verb=$5
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${WINEPREFIX:?installer_test.sh runs in scripts/wine-session}"
main_title="Mathcad to Rebar Format Conversion v2.2"
source_box=1006
verb_keys=('Directory\shell\QuildorHere' 'Directory\Background\shell\QuildorHere')
owned_keys=('HKCU\Software\Quildor')
for key in "${verb_keys[@]}"; do owned_keys+=("HKCU\\Software\\Classes\\$key"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "installer_test: $*" >&2
  exit 1
}

# Windows' own texts and paths, without cmd's line end.
windows_text() { wine cmd /c echo "$1" | tr -d '\r'; }
local_app_data=$(windows_text '%LOCALAPPDATA%')
install_dir="$local_app_data\\Programs\\Quildor"
install_dir_unix=$(winepath -u "$install_dir")
programs_unix=$(winepath -u "$local_app_data\\Programs")
shortcut_unix="$(winepath -u "$(windows_text '%APPDATA%')")/Microsoft/Windows/Start Menu/Programs/Quildor.lnk"

msiexec() {
  local action=$1 package=$2
  wine msiexec "$action" "$(winepath -w "$package")" /qn || fail "msiexec $action $(basename "$package") failed"
}

# reg query ARGUMENT..., without cmd's line ends: what the registry holds,
# or nothing where the key or value is not there. Its callers take its
# answer into a variable first, so that a query that fails ends the test.
# A query that fails without reg's own "Unable to find" is asked again,
# and said.
reg_query() {
  local attempt out status
  for attempt in 1 2 3 4 5; do
    status=0
    out=$(wine reg query "$@" 2>&1 | tr -d '\r') || status=$?
    if [ "$status" -eq 0 ]; then
      printf '%s\n' "$out"
      return 0
    fi
    grep -q 'Unable to find' <<<"$out" && return 0
    echo "installer_test: reg query $* gave no answer (status $status${out:+: $out}); asking again" >&2
  done
  fail "reg query $* gave no answer in $attempt tries"
}

# The value NAME of the registry key KEY ("" for its default), or nothing.
registry_value() {
  local key=$1 name=$2 flag=(/v "$2")
  [ -n "$name" ] || flag=(/ve)
  reg_query "$key" "${flag[@]}" | sed -n 's/^    [^ ].*    REG_[A-Z_]*    //p'
}

# The installed copies of Quildor that Apps & features lists.
installed_versions() {
  for root in HKLM HKCU; do
    reg_query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s || exit 1
  done | awk '/^HKEY/ { name = ""; version = "" }
              /^    DisplayName    REG_SZ    / { name = substr($0, index($0, "REG_SZ") + 10) }
              /^    DisplayVersion    REG_SZ    / { version = substr($0, index($0, "REG_SZ") + 10) }
              name == "Quildor" && version != "" { print version; name = "" }'
}

# Whether COMMAND... prints EXPECTED, in up to three readings; the last is
# in $reading. Under load a reading of the registry now and then came out
# wrong once, after msiexec had returned, and right the next time (twice
# in some 80 runs of this test): each wrong reading is said.
reads_as() {
  local expected=$1 attempt
  shift
  for attempt in 1 2 3; do
    reading=$("$@")
    [ "$reading" = "$expected" ] && return 0
    echo "installer_test: reading $attempt of $*: ${reading//$'\n'/, }" >&2
  done
  return 1
}

installed_as() {
  local version=$1
  reads_as "$version" installed_versions ||
    fail "Apps & features lists ${reading//$'\n'/, } instead of Quildor $version once"
  [ "$(cd "$install_dir_unix" && ls | LC_ALL=C sort)" = "$(printf '%s\n' LICENSE README.txt THIRD-PARTY-NOTICES.txt \
      quildor-convert.exe quildor-here.exe quildor.exe)" ] || fail "the programs folder holds: $(ls "$install_dir_unix")"
  [ -f "$shortcut_unix" ] || fail "no Start menu entry"
  # A shell link names its target in the system's code page or in UTF-16.
  iconv -f UTF-16LE -t UTF-8 -c "$shortcut_unix" | grep -aq 'Quildor\\quildor.exe' ||
    grep -aq 'Quildor\\quildor.exe' "$shortcut_unix" || fail "the Start menu entry does not start quildor.exe"
  local key
  for key in "${verb_keys[@]}"; do
    reads_as "Open Quildor here" registry_value "HKCU\\Software\\Classes\\$key" '' ||
      fail "$key is \"$reading\", not \"Open Quildor here\""
    reads_as "\"$install_dir\\quildor-here.exe\" \"%V\"" \
        registry_value "HKCU\\Software\\Classes\\$key\\command" '' ||
      fail "$key runs: $reading"
  done
}

# Whatever an earlier, interrupted run left installed goes first.
for package in "$higher_msi" "$msi"; do
  wine msiexec /x "$(winepath -w "$package")" /qn >/dev/null 2>&1 || true
done
listed=$(installed_versions)
[ -z "$listed" ] || fail "Quildor ${listed//$'\n'/, } stays installed before the test"
programs_there=no
[ -d "$programs_unix" ] && programs_there=yes

msiexec /i "$msi"
installed_as 2.2

# Each folder entry as Explorer runs it: %V is the folder, a folder's own
# entry starts in its parent, a background's in the folder. The window
# shows the table of that folder; a drive's root gives its doubled
# backslash. Columns: key, folder, start in, the table's path shown.
mkdir -p "$work/Brücke Мост 2"
folder=$(winepath -w "$work/Brücke Мост 2")
parent=$(winepath -w "$work")
while IFS='|' read -r key folder_in start_in shown; do
  status=0
  wine "$shell_verb" run "$key" "$folder_in" "$start_in" || status=$?
  [ "$status" -eq 0 ] || fail "$key on $folder_in: the launcher ended with $status"
  wine "$probe" text "$main_title" "$source_box" "$shown" >/dev/null ||
    fail "$key on $folder_in: the window does not read $shown"
  wine "$shell_verb" close "$main_title" || fail "$key on $folder_in: the window did not close"
done <<EOF
${verb_keys[0]}|$folder|$parent|$folder\\reinf.prn
${verb_keys[1]}|$folder|$folder|$folder\\reinf.prn
${verb_keys[1]}|C:\\|C:\\|C:\\\\reinf.prn
EOF

# The launcher by the rules the Linux window follows too: a REINF.PRN
# stands for its folder; anything else but a folder is refused, saying so,
# and starts no window.
launcher=$install_dir_unix/quildor-here.exe
printf '' > "$work/Brücke Мост 2/Reinf.Prn"
wine "$launcher" "$folder\\Reinf.Prn" || fail "the launcher refused $folder\\Reinf.Prn"
wine "$probe" text "$main_title" "$source_box" "$folder\\reinf.prn" >/dev/null ||
  fail "started on $folder\\Reinf.Prn, the window does not read $folder\\reinf.prn"
wine "$shell_verb" close "$main_title" || fail "the window started on Reinf.Prn did not close"
# Refused: ARGUMENT, what the box says, the exit status.
refused() {
  local argument=$1 said=$2 code=$3 status=0 launched
  local box_title="Quildor Windows Application" box_text=65535  # a message box's text, as Windows numbers it
  wine "$launcher" "$argument" &
  launched=$!
  wine "$probe" text "$box_title" "$box_text" "$said" >/dev/null || fail "on \"$argument\" the launcher does not say: $said"
  wine "$shell_verb" close "$box_title" || fail "the launcher's box on \"$argument\" did not close"
  wait "$launched" || status=$?
  [ "$status" -eq "$code" ] || fail "on \"$argument\" the launcher ended with $status, not $code"
}
printf '' > "$work/notes.txt"
refused "$parent\\notes.txt" "Quildor cannot be started in $parent\\notes.txt: it is neither a folder nor a REINF.PRN file." 1
refused "" $'Usage: quildor-here FOLDER\n\nStarts Quildor with FOLDER as its current folder, where it reads REINF.PRN. FOLDER may also be a REINF.PRN file: Quildor then starts in its folder.' 2

# The installed window, worked by the keys alone against the installed
# converter.
"$top/tests/support/keys_alone.sh" --wine "$install_dir_unix/quildor.exe" \
  "$install_dir_unix/quildor-convert.exe" \
  "$probe" || fail "the installed quildor.exe did not convert as quildor-convert.exe does"

msiexec /i "$msi"
installed_as 2.2
msiexec /i "$higher_msi"
installed_as "$higher_version"
# The older version over the newer is refused, and the newer stays.
if wine msiexec /i "$(winepath -w "$msi")" /qn >/dev/null 2>&1; then
  fail "the older version installed over the newer"
fi
installed_as "$higher_version"

msiexec /x "$higher_msi"
listed=$(installed_versions)
[ -z "$listed" ] || fail "Apps & features still lists Quildor ${listed//$'\n'/, }"
[ ! -e "$install_dir_unix" ] || fail "the programs folder stays: $(ls "$install_dir_unix")"
[ "$programs_there" = yes ] || [ ! -e "$programs_unix" ] || fail "the user's Programs folder, made by it, stays"
[ ! -e "$shortcut_unix" ] || fail "the Start menu entry stays"
for key in "${owned_keys[@]}"; do
  left=$(reg_query "$key")
  [ -z "$left" ] || fail "$key stays"
done
echo "installer_test: installed, opened by each folder entry, converted, upgraded to one copy, removed without a trace"
