#!/usr/bin/env bash
# The built editor on a private X server, driven by real key presses: Insert
# opens the dialog, a new event is typed in (the country completed from "r"),
# Enter accepts it, Ctrl+S saves, and the saved Tavorin.txt must be exactly the
# expected bytes. Then a second event is added, Ctrl+Z takes it back and
# Ctrl+S saves again: the file must hold the same bytes. Last, an event already
# in the list is entered again and "Да" answers the duplicate question: the
# keys must go straight back to the list, so Delete asks "Удаление" and takes
# the copy out. Then Ctrl+M adds Радуница (Easter + 9 days) for 2024-2026 as
# a moving feast, typed field by field, and Ctrl+S must save its three records.
#
# A small window manager runs on the display, as on a desktop: it decides
# where the input focus goes when a window closes.
#
# Usage: real_keys.sh PATH-OF-Tavorin
# Exits 77 (skipped) only when Xvfb, xdotool or openbox is not installed.
set -uo pipefail
exec 2>&1 # one stream, in order

readonly SKIPPED=77
readonly MAIN_TITLE='Список событий и праздников'
readonly DIALOG_TITLE='Событие [добавление]'
readonly ERROR_TITLE='Ошибка'
readonly QUESTION_TITLE='Подтверждение'
readonly DELETE_TITLE='Удаление'
readonly MOVING_TITLE='Подвижный праздник'
readonly WAIT_SECONDS=10 # the longest any one step may take

editor=${1:?usage: real_keys.sh PATH-OF-Tavorin}
for tool in Xvfb xdotool openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit "$SKIPPED"
    fi
done
[[ -x $editor ]] || { echo "FAIL: no editor at $editor" >&2; exit 1; }

export LC_ALL=C.UTF-8 # the titles below are UTF-8; the sort order is the root one
started=$(date +%s%N)
scratch=$(mktemp -d)
xvfb_pid=""
wm_pid=""
editor_pid=""

cleanup() {
    [[ -n $editor_pid ]] && kill "$editor_pid" 2>/dev/null && wait "$editor_pid" 2>/dev/null
    [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    if [[ -s $scratch/editor.log ]]; then
        echo "--- editor output:" >&2
        cat "$scratch/editor.log" >&2
    fi
    if [[ -n ${DISPLAY:-} ]] && command -v xwd >/dev/null; then
        xwd -root -silent >"$PWD/real_keys-failure.xwd" 2>/dev/null &&
            echo "screen saved as $PWD/real_keys-failure.xwd" >&2
    fi
    exit 1
}

# Windows-1251 text from UTF-8, CR LF after every line.
cp1251_lines() {
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP1251
}

# A mapped window whose title is exactly $1; prints its id.
visible_window() {
    local pattern
    pattern=$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')
    xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null | head -n 1
}

# wait_until SECONDS DESCRIPTION COMMAND...: polls COMMAND until it succeeds.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || fail "waited ${seconds}s for $what"
        sleep 0.1
    done
}

window_shown() { [[ -n $(visible_window "$1") ]]; }
window_gone() { [[ -z $(visible_window "$1") ]]; }
dialog_answered() { window_gone "$DIALOG_TITLE" || window_shown "$ERROR_TITLE"; }
file_changed() { ! cmp -s "$data" "$scratch/original.txt"; }
# A save replaces the file by a new one: its inode changes.
file_replaced() { [[ $(stat -c %i "$data") != "$saved_inode" ]]; }
has_focus() { [[ $(xdotool getwindowfocus -f 2>/dev/null) == "$1" ]]; }
editor_alive() { kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended early"; }

# expect_saved FAILURE: the saved file must be exactly the expected bytes.
expect_saved() {
    cmp -s "$data" "$scratch/expected.txt" && return
    echo "Saved Tavorin.txt differs from the expected bytes." >&2
    echo "--- expected:" >&2
    od -c "$scratch/expected.txt" >&2
    echo "--- saved:" >&2
    od -c "$data" >&2
    diff <(iconv -f CP1251 -t UTF-8 "$scratch/expected.txt" | cat -A) \
        <(iconv -f CP1251 -t UTF-8 "$data" | cat -A) >&2
    fail "$1"
}

# Qt counts a window as active only with the input focus, and window shortcuts
# such as Ctrl+S find no window without it. Where the steps below are not about
# the focus, it is given as a click on the window would give it.
focus_window() { # focus_window ID DESCRIPTION
    has_focus "$1" && return
    echo "giving the input focus to $2"
    timeout "$WAIT_SECONDS" xdotool windowfocus --sync "$1" ||
        fail "could not give the input focus to $2"
}

# --- the X server, on a free display number of its own choosing
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" \
    2>"$scratch/xvfb.log" &
xvfb_pid=$!
display_known() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$scratch/xvfb.log")"
    [[ $(cat "$scratch/display") == *[0-9]* ]]
}
wait_until "$WAIT_SECONDS" "Xvfb to start" display_known
export DISPLAY=":$(tr -dc 0-9 <"$scratch/display")"

# --- the window manager, with its stock settings, not the user's
mkdir "$scratch/config" "$scratch/cache"
XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
    openbox --sm-disable --startup "touch $scratch/wm-ready" >"$scratch/wm.log" 2>&1 &
wm_pid=$!
wm_ready() {
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended: $(cat "$scratch/wm.log")"
    [[ -e $scratch/wm-ready ]]
}
wait_until "$WAIT_SECONDS" "openbox to start" wm_ready

# --- the editor: a copy next to its own list, with a guard folder of its own
#
# The shown country comes first in the dialog's drop-down, then every code in
# file order: BLR, ALL, RUS, KAZ, so "r" completes to RUS.
mkdir "$scratch/bin" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cp "$editor" "$scratch/bin/Tavorin"
data=$scratch/bin/Tavorin.txt
cp1251_lines \
    'BLR' \
    '07 03 BLR 1 1994      День Независимости' \
    '01 01 ALL 1           Новый год' \
    '06 12 RUS 1 1992      День России' \
    '03 08 KAZ 1           Женский день' >"$data"
cp "$data" "$scratch/original.txt"
# Saved: the shown country first, then every record sorted; the new one keeps
# the typed "r" and takes "US" from the completion, its empty years as blanks.
cp1251_lines \
    'BLR' \
    '01 01 ALL 1           Новый год' \
    '03 08 KAZ 1           Женский день' \
    '05 09 rUS 0           Victory Day' \
    '06 12 RUS 1 1992      День России' \
    '07 03 BLR 1 1994      День Независимости' >"$scratch/expected.txt"

(
    cd "$scratch/bin" || exit 1
    exec env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$scratch/runtime" \
        ./Tavorin >"$scratch/editor.log" 2>&1
) &
editor_pid=$!

main_shown() { editor_alive && window_shown "$MAIN_TITLE"; }
wait_until "$WAIT_SECONDS" "the main window \"$MAIN_TITLE\"" main_shown
main=$(visible_window "$MAIN_TITLE")
focus_window "$main" "the main window"

# --- Insert on the list opens the dialog with the focus in the country field
xdotool key Insert
wait_until "$WAIT_SECONDS" "the dialog \"$DIALOG_TITLE\" after Insert" window_shown "$DIALOG_TITLE"
dialog=$(visible_window "$DIALOG_TITLE")
focus_window "$dialog" "the dialog"

xdotool type r          # completes to "rUS", "US" selected
xdotool key Tab
xdotool type 'Victory Day'
xdotool key Tab Down Down Down Down Down # month 05
xdotool key Tab Down Down Down Down Down Down Down Down Down # day 09
xdotool key Return

wait_until "$WAIT_SECONDS" "the dialog to close after Enter" dialog_answered
refused=0
if window_shown "$ERROR_TITLE"; then
    # The entry was refused. Finding out why: the dialog puts the focus back in
    # the failing field; typing the rest of the country there by hand shows
    # whether "r" was left alone.
    refused=1
    echo "Enter did not accept the dialog: it stayed open with an error box \"$ERROR_TITLE\"." >&2
    focus_window "$(visible_window "$ERROR_TITLE")" "the error box"
    xdotool key Return
    wait_until "$WAIT_SECONDS" "the error box to close" window_gone "$ERROR_TITLE"
    focus_window "$dialog" "the dialog"
    xdotool type US
    xdotool key Return
    wait_until "$WAIT_SECONDS" "the dialog to close after typing \"US\" by hand" \
        window_gone "$DIALOG_TITLE"
    echo "Typing \"US\" by hand into the field the dialog had focused made Enter accept." >&2
fi

# --- Ctrl+S in the main window saves
focus_window "$main" "the main window"
xdotool key ctrl+s
wait_until "$WAIT_SECONDS" "Ctrl+S to save Tavorin.txt" file_changed
expect_saved "the saved list is not the expected one"

# --- a second event added, Ctrl+Z takes it back, Ctrl+S saves the list without it
saved_inode=$(stat -c %i "$data")
xdotool key Insert
wait_until "$WAIT_SECONDS" "the dialog \"$DIALOG_TITLE\" after the second Insert" \
    window_shown "$DIALOG_TITLE"
dialog=$(visible_window "$DIALOG_TITLE")
focus_window "$dialog" "the dialog"
xdotool type KAZ
xdotool key Tab
xdotool type 'Undone Day'
xdotool key Tab Down # month 01
xdotool key Tab Down # day 01
xdotool key Return
wait_until "$WAIT_SECONDS" "the dialog to close after the second Enter" dialog_answered
window_shown "$ERROR_TITLE" && fail "the second event was refused with an error box"
focus_window "$main" "the main window"
xdotool key ctrl+z
xdotool key ctrl+s
wait_until "$WAIT_SECONDS" "Ctrl+S to save Tavorin.txt after Ctrl+Z" file_replaced
expect_saved "the list saved after Ctrl+Z is not the expected one (the undone event must be absent)"

# --- the first event once more: "Да" to the duplicate question, and the list
# takes the keys again without a click: Delete asks, Enter takes the copy out
saved_inode=$(stat -c %i "$data")
xdotool key Insert
wait_until "$WAIT_SECONDS" "the dialog \"$DIALOG_TITLE\" after the third Insert" \
    window_shown "$DIALOG_TITLE"
dialog=$(visible_window "$DIALOG_TITLE")
focus_window "$dialog" "the dialog"
xdotool type r
xdotool key Tab
xdotool type 'Victory Day'
xdotool key Tab Down Down Down Down Down # month 05
xdotool key Tab Down Down Down Down Down Down Down Down Down # day 09
xdotool key Return
wait_until "$WAIT_SECONDS" "the duplicate question \"$QUESTION_TITLE\"" \
    window_shown "$QUESTION_TITLE"
wait_until "$WAIT_SECONDS" "the duplicate question to take the keys" \
    has_focus "$(visible_window "$QUESTION_TITLE")"
xdotool key Tab Return # "Нет" is the default button: Tab to "Да"
wait_until "$WAIT_SECONDS" "the dialog to close after Да" window_gone "$DIALOG_TITLE"
wait_until "$WAIT_SECONDS" "the main window to take the keys back after Да" has_focus "$main"
xdotool key Delete
wait_until "$WAIT_SECONDS" "the question \"$DELETE_TITLE\" after Delete" \
    window_shown "$DELETE_TITLE"
wait_until "$WAIT_SECONDS" "the question \"$DELETE_TITLE\" to take the keys" \
    has_focus "$(visible_window "$DELETE_TITLE")"
xdotool key Return
wait_until "$WAIT_SECONDS" "the question \"$DELETE_TITLE\" to close" window_gone "$DELETE_TITLE"
wait_until "$WAIT_SECONDS" "the main window to take the keys back after Удаление" \
    has_focus "$main"
xdotool key ctrl+s
wait_until "$WAIT_SECONDS" "Ctrl+S to save Tavorin.txt after the copy was deleted" file_replaced
expect_saved "the list saved after deleting the copy is not the expected one"

# --- Ctrl+M: a moving feast, one record a year. The dialog opens in the name
# field with the window's country; Tab goes to the day-off box, the chosen
# rule (Orthodox Easter), its offset, then the years, each field's text
# selected as the Tab reaches it.
saved_inode=$(stat -c %i "$data")
xdotool key ctrl+m
wait_until "$WAIT_SECONDS" "the dialog \"$MOVING_TITLE\" after Ctrl+M" window_shown "$MOVING_TITLE"
moving=$(visible_window "$MOVING_TITLE")
focus_window "$moving" "the moving feast dialog"
xdotool type Radunitsa
xdotool key Tab space # a day off
xdotool key Tab Tab   # past the rule to its offset
xdotool type 9
xdotool key Tab
xdotool type 2024
xdotool key Tab
xdotool type 2026
xdotool key Return
wait_until "$WAIT_SECONDS" "the moving feast dialog to close after Enter" window_gone "$MOVING_TITLE"
wait_until "$WAIT_SECONDS" "the main window to take the keys back after the moving feast" \
    has_focus "$main"
xdotool key ctrl+s
wait_until "$WAIT_SECONDS" "Ctrl+S to save Tavorin.txt after the moving feast" file_replaced
# Easter 2024, 2025, 2026: 5 May, 20 April, 12 April; nine days on.
cp1251_lines \
    'BLR' \
    '01 01 ALL 1           Новый год' \
    '03 08 KAZ 1           Женский день' \
    '04 21 BLR 1 2026 2027 Radunitsa' \
    '04 29 BLR 1 2025 2026 Radunitsa' \
    '05 09 rUS 0           Victory Day' \
    '05 14 BLR 1 2024 2025 Radunitsa' \
    '06 12 RUS 1 1992      День России' \
    '07 03 BLR 1 1994      День Независимости' >"$scratch/expected.txt"
expect_saved "the list saved after the moving feast is not the expected one"
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null
editor_pid=""

if ((refused)); then
    fail "typing \"r\" in the country field did not complete it to \"rUS\": the dialog" \
        "refused the entry until \"US\" was typed by hand, and then saved exactly the" \
        "expected list, so the missing completion is the only fault"
fi
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "PASS in $elapsed_ms ms"
