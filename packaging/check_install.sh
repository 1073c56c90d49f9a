#!/usr/bin/env bash
# Installs a built tree as a new user would, then starts the installed program.
#   check_install.sh BUILD_DIR CMAKE CPACK
set -euo pipefail
build=$1 cmake=$2 cpack=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tmp=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# A blank in the folder's name: the menu entry must quote it.
dir="$tmp/my apps/Tavorin"
"$cmake" --install "$build" --prefix "$dir" >/dev/null

for file in Tavorin tavorin.desktop install-menu-entry.sh examples/Tavorin.txt \
    share/icons/hicolor/scalable/apps/tavorin.svg share/icons/hicolor/16x16/apps/tavorin.png \
    share/icons/hicolor/48x48/apps/tavorin.png; do
    [ -f "$dir/$file" ] || fail "not installed: $file"
done
[ -x "$dir/Tavorin" ] || fail "Tavorin is not executable"
[ -x "$dir/install-menu-entry.sh" ] || fail "install-menu-entry.sh is not executable"
[ ! -e "$dir/Tavorin.txt" ] || fail "the install must not bring a data file of its own"

echo "-- menu entry"
unset XDG_DATA_HOME
export HOME="$tmp/home"
mkdir -p "$HOME"
entry="$HOME/.local/share/applications/tavorin.desktop"
"$dir/install-menu-entry.sh" >/dev/null
[ -f "$entry" ] || fail "no menu entry written"
grep -qxF "Exec=\"$dir/Tavorin\"" "$entry" || fail "Exec does not name the installed program: $(grep ^Exec= "$entry")"
grep -qxF "TryExec=$dir/Tavorin" "$entry" || fail "TryExec is wrong: $(grep ^TryExec= "$entry")"
grep -qxF "Icon=$dir/share/icons/hicolor/scalable/apps/tavorin.svg" "$entry" || fail "Icon is wrong"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the menu entry does not validate"
fi
"$dir/install-menu-entry.sh" --remove >/dev/null
[ ! -e "$entry" ] || fail "--remove left the entry"

echo "-- tarball"
# The package's settings over the folder just installed: cpack's own install
# step would first rebuild the whole tree.
"$cpack" -G TGZ --config "$build/CPackConfig.cmake" -B "$tmp/pkg" \
    -D CPACK_INSTALL_CMAKE_PROJECTS= -D "CPACK_INSTALLED_DIRECTORIES=$dir;." >/dev/null
tarball=$(ls "$tmp"/pkg/Tavorin-*-Linux.tar.gz)
listing=$(tar -tzf "$tarball")
top=$(basename "$tarball" .tar.gz)
for file in Tavorin tavorin.desktop install-menu-entry.sh share/icons/hicolor/scalable/apps/tavorin.svg; do
    grep -qxF "$top/$file" <<<"$listing" || fail "$file missing from $tarball"
done

echo "-- start the installed program"
# A private runtime folder and temp folder: no running editor of this user
# (single-instance guard) can answer for the installed copy.
export XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp/tmp" QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR" "$tmp/elsewhere"
cd "$tmp/elsewhere" # the data file belongs beside the executable, not here
"$dir/Tavorin" >"$tmp/out.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    [ -e "$dir/Tavorin.txt" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -f "$dir/Tavorin.txt" ] || fail "no Tavorin.txt beside the executable; output: $(cat "$tmp/out.log")"
[ ! -s "$dir/Tavorin.txt" ] || fail "the created Tavorin.txt is not empty"
[ ! -e "$tmp/elsewhere/Tavorin.txt" ] || fail "Tavorin.txt was created in the current folder"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself; output: $(cat "$tmp/out.log")"
kill -TERM "$pid"
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end on SIGTERM"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || [ "$status" -eq 143 ] || fail "exit status $status after SIGTERM"

echo "-- install again over the user's list"
printf 'RUS\r\n' >"$dir/Tavorin.txt"
"$cmake" --install "$build" --prefix "$dir" >/dev/null
[ "$(cat "$dir/Tavorin.txt")" = $'RUS\r' ] || fail "a new install changed the user's Tavorin.txt"

echo "install, menu entry, tarball, start and reinstall all fine"
