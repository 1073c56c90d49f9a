#!/usr/bin/env bash
# Adds Tavorin to this user's application menu, pointing at the folder this
# script lies in (the portable install). Run it again after moving the folder.
#   ./install-menu-entry.sh           add or refresh the menu entry
#   ./install-menu-entry.sh --remove  take the menu entry out again
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd -P)
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$apps/tavorin.desktop"

refresh_menu() {
    if command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$apps" 2>/dev/null || true
    fi
}

# A value of a desktop entry: backslashes doubled.
entry_string() {
    local text=$1
    printf '%s' "${text//\\/\\\\}"
}

# The Exec value: the path quoted as one argument (the characters " ` $ \ escaped
# inside the quotes), then as an entry string, and % doubled (field codes).
exec_value() {
    local path=$1
    path=${path//\\/\\\\}
    path=${path//\"/\\\"}
    path=${path//\`/\\\`}
    path=${path//\$/\\\$}
    path=$(entry_string "$path")
    printf '"%s"' "${path//%/%%}"
}

case "${1:-}" in
--remove)
    rm -f "$entry"
    refresh_menu
    echo "Removed $entry"
    exit 0
    ;;
"") ;;
*)
    echo "usage: $0 [--remove]" >&2
    exit 2
    ;;
esac

if [[ $here == *$'\n'* ]]; then
    echo "The folder's path holds a line break; a menu entry cannot name it." >&2
    exit 1
fi
for needed in Tavorin tavorin.desktop share/icons/hicolor/scalable/apps/tavorin.svg; do
    if [ ! -e "$here/$needed" ]; then
        echo "$here/$needed is missing: is this the installed Tavorin folder?" >&2
        exit 1
    fi
done

mkdir -p "$apps"
trap 'rm -f "$entry.tmp.$$"' EXIT
EXEC=$(exec_value "$here/Tavorin") \
    TRYEXEC=$(entry_string "$here/Tavorin") \
    ICON=$(entry_string "$here/share/icons/hicolor/scalable/apps/tavorin.svg") \
    awk '/^Exec=/ { print "Exec=" ENVIRON["EXEC"]; print "TryExec=" ENVIRON["TRYEXEC"]; next }
         /^TryExec=/ { next }
         /^Icon=/ { print "Icon=" ENVIRON["ICON"]; next }
         { print }' "$here/tavorin.desktop" >"$entry.tmp.$$"
mv -f "$entry.tmp.$$" "$entry"
refresh_menu
echo "Added Tavorin to the menu: $entry"
