#!/usr/bin/env bash
# The desktop entry and the MIME package as a desktop reads them: the file
# manager's "Open With" offers the window on a folder and on a REINF.PRN (in
# any case), and starts it with that one path as its one argument.
# Usage: desktop_entry.sh DESKTOP_ENTRY MIME_PACKAGE
set -euo pipefail
entry=$1
package=$2
fail() {
  echo "desktop_entry: $*" >&2
  exit 1
}
field() { sed -n "s/^$1=//p" "$entry"; }

# One path, as one argument: %f. (%F, %u or %U would hand over several,
# or addresses.)
[ "$(field Exec)" = "quildor %f" ] || fail "Exec is \"$(field Exec)\", not \"quildor %f\""
types=";$(field MimeType)"
for type in inode/directory text/x-mathcad-rebar-table; do
  case "$types" in *";$type;"*) ;; *) fail "MimeType lacks $type: $(field MimeType)" ;; esac
done
[ "$(field Terminal)" = false ] || fail "the window would start in a terminal"

# The MIME package as shared-mime-info builds it: REINF.PRN in any case is
# the table's type.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$work/mime/packages/"
cp "$package" "$work/mime/packages/quildor.xml"
XDG_DATA_HOME=$work XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2>&1 | { grep -v '^$' || true; }
line=$(grep ':text/x-mathcad-rebar-table:' "$work/mime/globs2" || true)
[ "$line" = "50:text/x-mathcad-rebar-table:reinf.prn" ] ||
  fail "the table's name is matched as \"$line\", not \"50:text/x-mathcad-rebar-table:reinf.prn\" (any case)"
grep -q '^text/x-mathcad-rebar-table text/plain$' "$work/mime/subclasses" ||
  fail "the table's type is not a kind of text/plain"
echo "desktop_entry: \"Open With\" offers Quildor on folders and on REINF.PRN, with the one path as its argument"
