#!/usr/bin/env bash
# Times tavorin-bench load, save and edit beside `wc -l` (reading and splitting
# the bytes) and GNU `sort -f` in a Russian Windows-1251 locale (sorting the
# file by hand) on generated files, and the editor's start to a shown window
# with the largest file against the sample list (bench/window_start.sh, on
# Xvfb), a large import undone and redone in the list (tavorin-undo-bench),
# and tavorin-cli's calendar exchange at size; writes docs/performance.md.
#
#   bash bench/run_benchmarks.sh [RUNS]      RUNS per measurement, default 5
#
# Environment: SIZES (default "10000 100000 1000000"), BLANKS (blank-line
# percentages, default "0 30"), OUT (default docs/performance.md), WORK (a
# folder for the files, default a new one under /tmp), NOTES (text appended to
# the report, default bench/performance_notes.md).
set -euo pipefail
export LC_ALL=C # our own arithmetic; sort gets its locale explicitly
TIMEFORMAT='%3R %3U %3S'
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/common.sh"

RUNS=${1:-5}
SIZES=${SIZES:-"10000 100000 1000000"}
BLANKS=${BLANKS:-"0 30"}
OUT=${OUT:-$ROOT/docs/performance.md}
WORK=${WORK:-$(mktemp -d /tmp/tavorin-bench.XXXXXX)}
SORT_LOCALE=ru_RU.CP1251

bash "$ROOT/scripts/deps.sh" "${BUILD_PACKAGES[@]}" locales time xvfb xauth xdotool libbenchmark-dev
if ! locale -a | grep -qix 'ru_RU\.cp1251'; then
    if [ "$(id -u)" -eq 0 ]; then
        localedef -i ru_RU -f CP1251 "$SORT_LOCALE"
    else
        mkdir -p "$WORK/locale"
        localedef -i ru_RU -f CP1251 "$WORK/locale/$SORT_LOCALE"
        export LOCPATH="$WORK/locale"
    fi
fi
[ "$(LC_ALL=$SORT_LOCALE locale charmap 2>/dev/null)" = CP1251 ] || {
    echo "the $SORT_LOCALE locale is not available" >&2
    exit 1
}

build_tree "$ROOT/build-perf" -DTAVORIN_BUILD_UI=ON -DTAVORIN_BUILD_TESTS=OFF >/dev/null
# Ours runs in the same Russian locale as sort, so both collate as a Russian user's would.
BENCH=(env LC_ALL=$SORT_LOCALE "$ROOT/build-perf/bench/tavorin-bench")

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure PREPARE COMMAND...: runs COMMAND $RUNS times, PREPARE (untimed) before
# each; sets WALL and CPU (user + system; median ms), RSS (largest peak, KB) and
# INNER (median of the ms=T that tavorin-bench prints: the model's own work,
# without starting the process; "-" for other commands).
measure() {
    local prepare=$1
    shift
    local walls=() cpus=() inners=() real user system peak inner
    RSS=0
    for ((run = 0; run < RUNS; run++)); do
        eval "$prepare"
        # The command's own messages apart: the time report must be alone.
        { time /usr/bin/time -f "%M" -o "$WORK/peak.txt" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt"; } 2>"$WORK/time.txt"
        read -r real user system <"$WORK/time.txt"
        read -r peak <"$WORK/peak.txt"
        inner=$(sed -n 's/.* ms=\([0-9.]*\)$/\1/p' "$WORK/out.txt")
        walls+=($(awk -v r="$real" 'BEGIN { print r * 1000 }'))
        cpus+=($(awk -v u="$user" -v s="$system" 'BEGIN { print (u + s) * 1000 }'))
        if [ -n "$inner" ]; then inners+=("$inner"); fi
        if ((peak > RSS)); then RSS=$peak; fi
    done
    WALL=$(printf '%s\n' "${walls[@]}" | median)
    CPU=$(printf '%s\n' "${cpus[@]}" | median)
    INNER=-
    if [ ${#inners[@]} -gt 0 ]; then
        INNER=$(printf '%s\n' "${inners[@]}" | median | awk '{ printf "%.0f", $1 }')
    fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
RESULTS="$WORK/results.txt"
: >"$RESULTS"
for blank in $BLANKS; do
    for size in $SIZES; do
        file="$WORK/gen-$size-$blank.txt"
        work="$WORK/work.txt"
        "${BENCH[@]}" generate "$size" "$file" --seed 1 --blank "$blank" >/dev/null
        bytes=$(stat -c %s "$file")
        cat "$file" >/dev/null # every command starts from a warm cache
        edits=$((size / 10))
        echo "== $size records, $blank % blank lines ($bytes bytes)" >&2

        measure : wc -l "$file"
        wc_wall=$WALL wc_cpu=$CPU
        measure : env LC_ALL=$SORT_LOCALE sort -f "$file" -o "$WORK/sorted.txt"
        sort_wall=$WALL sort_cpu=$CPU sort_rss=$RSS
        measure : "${BENCH[@]}" load "$file"
        load_wall=$WALL load_cpu=$CPU load_rss=$RSS load_inner=$INNER
        measure "cp '$file' '$work'" "${BENCH[@]}" save "$work"
        save_wall=$WALL save_cpu=$CPU save_rss=$RSS save_inner=$INNER
        measure "cp '$file' '$work'" "${BENCH[@]}" edit "$work" "$edits"
        edit_wall=$WALL edit_cpu=$CPU edit_rss=$RSS edit_inner=$INNER
        echo "$size $blank $bytes $edits $wc_wall $wc_cpu $sort_wall $sort_cpu $sort_rss" \
            "$load_wall $load_cpu $load_rss $save_wall $save_cpu $save_rss" \
            "$edit_wall $edit_cpu $edit_rss $load_inner $save_inner $edit_inner" >>"$RESULTS"
    done
done
# The editor itself, from start to its window shown, with the largest file
# of the first blank percentage beside the sample list.
largest=${SIZES##* }
first_blank=${BLANKS%% *}
echo "== the editor's window" >&2
# A start is short and the noisiest figure here: at least nine of each.
WINDOW_RUNS=$((RUNS > 9 ? RUNS : 9))
read -r WINDOW_BIG WINDOW_SAMPLE < <(bash "$ROOT/bench/window_start.sh" "$ROOT/build-perf/app/Tavorin" \
    "$WORK/gen-$largest-$first_blank.txt" "$WINDOW_RUNS")
# A large import undone and redone in the window's list: 20,000 events on a
# list of 100,000 records, through the list's Qt model and a shown table.
echo "== undo and redo of a large import" >&2
UNDO_FILE="$WORK/undo-100000.txt"
"${BENCH[@]}" generate 100000 "$UNDO_FILE" --seed 1 >/dev/null
UNDO_LINE=$(QT_QPA_PLATFORM=offscreen "$ROOT/build-perf/bench/tavorin-undo-bench" "$UNDO_FILE" 20000 "$RUNS" 2>/dev/null)
undo_field() { sed -En "s/(^|.* )$1=([^ ]*).*/\2/p" <<<"$UNDO_LINE"; }
# The import preview of 20,000 events against a list of 100,000 records, as
# the window builds it (Google Benchmark; medians of RUNS repetitions).
PREVIEW="$ROOT/build-perf/bench/tavorin_preview_bench"
PREVIEW_CSV=$(QT_QPA_PLATFORM=offscreen "$PREVIEW" --benchmark_repetitions="$RUNS" \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)
preview_ms() { # the median wall ms of one benchmark (its only run when RUNS is 1)
    awk -F, -v name="\"$1\"" -v median="\"$1_median\"" '
        $1 == median { m = $3 } $1 == name { p = $3 }
        END { printf "%.0f", (m != "" ? m : p) }' <<<"$PREVIEW_CSV"
}
# Calendar exchange at size: the largest file exported to CSV and to
# iCalendar, both imported back (--dry-run: the plan, no save), and a calendar
# with one 2 MB and one 8 MB line imported.
echo "== calendar exchange" >&2
CLI="$ROOT/build-perf/app/tavorin-cli"
big="$WORK/gen-$largest-$first_blank.txt"
printf 'RUS\r\n' >"$WORK/empty.txt"
measure : "$CLI" export --all -f "$big" --format csv -o "$WORK/all.csv"
csv_export_wall=$WALL csv_export_rss=$RSS
measure : "$CLI" export --all -f "$big" -o "$WORK/all.ics"
ics_export_wall=$WALL ics_export_rss=$RSS
measure : "$CLI" import -f "$WORK/empty.txt" "$WORK/all.csv" --dry-run
csv_import_wall=$WALL csv_import_rss=$RSS
measure : "$CLI" import -f "$WORK/empty.txt" "$WORK/all.ics" --dry-run
ics_import_wall=$WALL ics_import_rss=$RSS
for mb in 2 8; do
    python3 -c "import sys; sys.stdout.write('BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//b//b//EN\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:' + 'x' * ($mb << 20) + '\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n')" >"$WORK/line$mb.ics"
    measure : "$CLI" import -f "$WORK/empty.txt" "$WORK/line$mb.ics" --country RUS --dry-run
    eval "line${mb}_wall=\$WALL"
done
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

# The report.
value() { # value SIZE BLANK FIELD-NUMBER
    awk -v s="$1" -v b="$2" -v f="$3" '$1 == s && $2 == b { print $f }' "$RESULTS"
}
verdict() { [ "$1" = 1 ] && echo "met" || echo "**missed**"; }

previous=$(echo "$SIZES" | awk '{ print (NF > 1) ? $(NF - 1) : $NF }')

{
    echo "# Performance"
    echo
    echo "Measured by \`bench/run_benchmarks.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'), commit"
    echo "$(git -C "$ROOT" rev-parse --short HEAD). Rerun with:"
    echo
    echo '```sh'
    echo "bash bench/run_benchmarks.sh $RUNS    # RUNS per measurement; SIZES=\"...\" BLANKS=\"...\" to change the files"
    echo '```'
    echo
    echo "## Machine"
    echo
    echo "- CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
    echo "- Memory: $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)"
    echo "- System: $(. /etc/os-release && echo "$PRETTY_NAME"), kernel $(uname -r)"
    echo "- Load average (1, 5, 15 min) before: $LOAD_BEFORE, after: $LOAD_AFTER. The machine is"
    echo "  shared, so wall times carry the others' load; CPU times (user + system) carry less of it."
    echo "- Build: \`build-perf\`, RelWithDebInfo (-O2 -g), g++ $(g++ -dumpfullversion), ICU $(pkg-config --modversion icu-i18n 2>/dev/null || echo '?')"
    echo "- \`sort\`: $(sort --version | head -1), \`LC_ALL=$SORT_LOCALE sort -f FILE -o OUT\` (its default threads)"
    echo
    echo "## What is timed"
    echo
    echo "Each file is made by \`tavorin-bench generate N FILE --seed 1 --blank P\`: N records in"
    echo "random order after the line \"RUS\", P % of the lines blank. The default view (RUS and ALL)"
    echo "holds about a fifth of the records. Every figure is the median of $RUNS runs of a whole"
    echo "process with a warm file cache; save and edit work on a fresh copy each run (not timed)."
    echo
    echo "Both \`sort\` and tavorin-bench run with \`LC_ALL=$SORT_LOCALE\` (ICU collates for \"ru_RU\")."
    echo "\"In-process\" is the time tavorin-bench itself prints (ms=): the model's work without"
    echo "starting the process, loading ICU and the C++ library, which costs about 15 ms here."
    echo
    echo "- \`wc -l FILE\`: the floor, reading and splitting the bytes."
    echo "- \`sort -f\`: what a user would run to sort the file by hand (no fsync, keeps blank lines)."
    echo "- load: \`tavorin-bench load FILE\` (read, split, build and order the view)."
    echo "- save: \`tavorin-bench save FILE\` (load, then sort the whole file ignoring case, write a"
    echo "  new file, fsync it and rename it over the old one)."
    echo "- edit: \`tavorin-bench edit FILE K\` with K = N / 10: load, delete K rows spread over the"
    echo "  view one by one, edit K rows (every fourth moves to a new day), save."
    echo
    echo "## Wall time, ms"
    echo
    echo "| records | blank % | file MB | wc -l | sort -f | load | save | edit | save / sort -f | load / wc -l | in-process load / save / edit |"
    echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    while read -r size blank bytes edits wcw wcc sw sc sr lw lc lr vw vc vr ew ec er li vi ei; do
        echo "| $size | $blank | $(mb $((bytes / 1024))) | $wcw | $sw | $lw | $vw | $ew | $(ratio "$vw" "$sw") | $(ratio "$lw" "$wcw") | $li / $vi / $ei |"
    done <"$RESULTS"
    echo
    echo "## CPU time (user + system), ms"
    echo
    echo "| records | blank % | wc -l | sort -f | load | save | edit | save / sort -f | load / wc -l |"
    echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    while read -r size blank bytes edits wcw wcc sw sc sr lw lc lr vw vc vr ew ec er li vi ei; do
        echo "| $size | $blank | $wcc | $sc | $lc | $vc | $ec | $(ratio "$vc" "$sc") | $(ratio "$lc" "$wcc") |"
    done <"$RESULTS"
    echo
    echo "## Peak memory (largest resident set of the runs), MB"
    echo
    echo "| records | blank % | file MB | sort -f | load | save | edit | limit: 4 x file + 50 MB |"
    echo "|---:|---:|---:|---:|---:|---:|---:|---:|"
    while read -r size blank bytes edits wcw wcc sw sc sr lw lc lr vw vc vr ew ec er li vi ei; do
        echo "| $size | $blank | $(mb $((bytes / 1024))) | $(mb "$sr") | $(mb "$lr") | $(mb "$vr") | $(mb "$er") | $(mb $((bytes * 4 / 1024 + 51200))) |"
    done <"$RESULTS"
    echo
    echo "## Growth from $previous to $largest records (x10 the lines; linear is 10)"
    echo
    echo "| blank % | load wall | save wall | edit wall | load CPU | save CPU | edit CPU |"
    echo "|---:|---:|---:|---:|---:|---:|---:|"
    for blank in $BLANKS; do
        g() { ratio "$(value "$largest" "$blank" "$1")" "$(value "$previous" "$blank" "$1")"; }
        echo "| $blank | $(g 10) | $(g 13) | $(g 16) | $(g 11) | $(g 14) | $(g 17) |"
    done
    echo
    echo "## The editor's window"
    echo
    echo "From the start of \`build-perf/app/Tavorin\` to its main window shown on Xvfb (found"
    echo "visible by xdotool, polled every 5 ms), median of $WINDOW_RUNS starts in turn, warm caches:"
    echo
    echo "| list | ms |"
    echo "|---|---:|"
    echo "| $largest records ($first_blank % blank) | $WINDOW_BIG |"
    echo "| the sample list (examples/Tavorin.txt) | $WINDOW_SAMPLE |"
    echo
    echo "## Undo and redo of a large import"
    echo
    echo "\`tavorin-undo-bench FILE 20000 $RUNS\` on a list of 100,000 records ($(undo_field rows) rows"
    echo "shown for RUS): 20,000 events of RUS and ALL added as one step of the history, then undone"
    echo "and redone, each through the main list's Qt model with a shown table and its events"
    echo "processed; medians of $RUNS runs, ms:"
    echo
    echo "| add | undo | redo | undo / add | redo / add |"
    echo "|---:|---:|---:|---:|---:|"
    echo "| $(undo_field add_ms) | $(undo_field undo_ms) | $(undo_field redo_ms) | $(undo_field undo_x) | $(undo_field redo_x) |"
    echo
    echo "## The import preview"
    echo
    echo "\`tavorin_preview_bench\`: a calendar of 20,000 events previewed against a list of 100,000"
    echo "records, the plan and its lists built as the window builds them (offscreen), wall ms,"
    echo "median of $RUNS repetitions. Typing in its country box plans once, after the typing pauses."
    echo
    echo "| 20,000 new events | 20,000 events all in the list already |"
    echo "|---:|---:|"
    echo "| $(preview_ms PreviewNewEvents) | $(preview_ms PreviewImportedEvents) |"
    echo
    echo "## Calendar exchange"
    echo
    echo "\`tavorin-cli\` on the $largest-record file ($first_blank % blank), every record; imports into"
    echo "an empty list with \`--dry-run\` (read and plan, no save). Wall ms, peak MB:"
    echo
    echo "| | CSV | iCalendar | iCalendar / CSV |"
    echo "|---|---:|---:|---:|"
    echo "| export, ms | $csv_export_wall | $ics_export_wall | $(ratio "$ics_export_wall" "$csv_export_wall") |"
    echo "| export, peak MB | $(mb "$csv_export_rss") | $(mb "$ics_export_rss") | $(ratio "$ics_export_rss" "$csv_export_rss") |"
    echo "| import of that export, ms | $csv_import_wall | $ics_import_wall | $(ratio "$ics_import_wall" "$csv_import_wall") |"
    echo "| import of that export, peak MB | $(mb "$csv_import_rss") | $(mb "$ics_import_rss") | $(ratio "$ics_import_rss" "$csv_import_rss") |"
    echo
    echo "A calendar of one event whose SUMMARY line is 2 MB, then 8 MB, imported: $line2_wall ms and"
    echo "$line8_wall ms ($(ratio "$line8_wall" "$line2_wall") x for 4 x the length)."
    echo
    echo "## Goals"
    echo
    load_big=$(value "$largest" "$first_blank" 10)
    save_big=$(value "$largest" "$first_blank" 13)
    wc_big=$(value "$largest" "$first_blank" 5)
    sort_big=$(value "$largest" "$first_blank" 7)
    bytes_big=$(value "$largest" "$first_blank" 3)
    peak_big=$(awk -v s="$largest" -v b="$first_blank" '$1 == s && $2 == b { m = $12; if ($15 > m) m = $15; print m }' "$RESULTS")
    growth=$(awk -v l="$largest" -v p="$previous" '$1 == l { big[$2] = $13 } $1 == p { small[$2] = $13 } END { worst = 0; for (b in big) if (big[b] / small[b] > worst) worst = big[b] / small[b]; printf "%.1f", worst }' "$RESULTS")
    at_most() { verdict "$(awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? 1 : 0 }')"; }
    echo "For $largest records, $first_blank % blank lines, wall times:"
    echo
    echo "| goal | measured | |"
    echo "|---|---|---|"
    echo "| load within 5 x \`wc -l\` | $(ratio "$load_big" "$wc_big") x | $(at_most "$load_big" "$(awk -v w="$wc_big" 'BEGIN { print 5 * w }')") |"
    echo "| save within 0.1 x \`sort -f\` | $(ratio "$save_big" "$sort_big") x | $(at_most "$save_big" "$(awk -v s="$sort_big" 'BEGIN { print 0.1 * s }')") |"
    echo "| the window within 1.3 x the sample list's | $(ratio "$WINDOW_BIG" "$WINDOW_SAMPLE") x | $(at_most "$WINDOW_BIG" "$(awk -v s="$WINDOW_SAMPLE" 'BEGIN { print 1.3 * s }')") |"
    echo "| peak memory of load and save within 3 x the file | $(mb "$peak_big") MB of $(mb $((bytes_big * 3 / 1024))) MB | $(at_most "$((peak_big * 1024))" "$((bytes_big * 3))") |"
    echo "| near-linear growth, $previous -> $largest (save; n log n gives about 12) | $growth x | $(at_most "$growth" 13) |"
    echo "| iCalendar export within 5 x the CSV export | $(ratio "$ics_export_wall" "$csv_export_wall") x | $(at_most "$ics_export_wall" "$(awk -v c="$csv_export_wall" 'BEGIN { print 5 * c }')") |"
    echo "| iCalendar export's peak memory within 2 x the CSV export's | $(ratio "$ics_export_rss" "$csv_export_rss") x | $(at_most "$ics_export_rss" "$((csv_export_rss * 2))") |"
    echo "| iCalendar import within 10 x the CSV import of the same records | $(ratio "$ics_import_wall" "$csv_import_wall") x | $(at_most "$ics_import_wall" "$(awk -v c="$csv_import_wall" 'BEGIN { print 10 * c }')") |"
    echo "| an 8 MB line within 2 x of 4 x a 2 MB line | $(ratio "$line8_wall" "$line2_wall") x | $(at_most "$line8_wall" "$(awk -v c="$line2_wall" 'BEGIN { print 8 * c }')") |"
    echo "| undo of a 20,000-event import within 10 x its add | $(undo_field undo_x) x | $(at_most "$(undo_field undo_x)" 10) |"
    echo "| redo of it within 10 x its add | $(undo_field redo_x) x | $(at_most "$(undo_field redo_x)" 10) |"
    NOTES=${NOTES:-$ROOT/bench/performance_notes.md}
    if [ -f "$NOTES" ]; then
        echo
        cat "$NOTES"
    fi
} >"$OUT"
echo "wrote $OUT (files in $WORK)" >&2
