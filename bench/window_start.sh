#!/usr/bin/env bash
# Times the editor from its start to its main window shown on a real X
# display (Xvfb), with a large Tavorin.txt and with the sample list, in turn,
# and prints "BIG_MS SAMPLE_MS" (medians).
#
#   bash bench/window_start.sh EDITOR BIG_FILE RUNS
#
# Each copy of the editor runs from a folder of its own beside its list. The
# window counts as shown once xdotool finds it visible (polled every 5 ms).
set -euo pipefail
EDITOR=$1 BIG=$2 RUNS=$3
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d /tmp/tavorin-window.XXXXXX)
trap 'kill "$XVFB" 2>/dev/null || true; rm -rf "$WORK"' EXIT

for list in big sample; do
    mkdir -p "$WORK/$list"
    cp "$EDITOR" "$WORK/$list/Tavorin"
done
cp "$BIG" "$WORK/big/Tavorin.txt"
cp "$ROOT/examples/Tavorin.txt" "$WORK/sample/Tavorin.txt"
cat "$WORK"/*/Tavorin.txt >/dev/null # a warm file cache, as for the other figures

for display in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$display" ] || break
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=":$display"
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done

# shown_ms FOLDER: one start, in ms; the editor is closed again afterwards.
shown_ms() {
    local start end pid
    start=$(date +%s%N)
    "$1/Tavorin" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "the editor in $1 ended before its window showed" >&2; exit 1; }
        sleep 0.005
    done
    end=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

shown_ms "$WORK/sample" >/dev/null # the first start loads fonts and libraries into the cache
big=() sample=()
for ((run = 0; run < RUNS; run++)); do
    big+=("$(shown_ms "$WORK/big")")
    sample+=("$(shown_ms "$WORK/sample")")
done
echo "$(printf '%s\n' "${big[@]}" | median) $(printf '%s\n' "${sample[@]}" | median)"
