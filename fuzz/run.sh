#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang) and runs each for SECONDS.
#   fuzz/run.sh SECONDS [TARGET...]    TARGET: parse str_to_int round_trip ics_import
#                                      csv_import prodcal_import collation (default: all)
# Inputs it finds are kept in build-fuzz/corpus/TARGET (the seeds in fuzz/corpus
# stay as they are); a crash is saved in build-fuzz/artifacts and fails the run.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(parse str_to_int round_trip ics_import csv_import prodcal_import collation)
BUILD=$ROOT/build-fuzz # the fuzz preset's tree

(cd "$ROOT" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j"$(nproc)" >/dev/null)

declare -A MAX_LEN=([parse]=128 [str_to_int]=48 [round_trip]=4096 [ics_import]=8192 [csv_import]=4096 [prodcal_import]=8192 [collation]=128)
mkdir -p "$BUILD/artifacts"
for target in "${TARGETS[@]}"; do
    corpus="$BUILD/corpus/$target"
    mkdir -p "$corpus"
    echo "== $target: ${SECONDS_EACH} s"
    # A Russian locale gives the collation its Cyrillic tailoring.
    LANG=ru_RU.UTF-8 "$BUILD/fuzz/${target}_fuzzer" -max_total_time="$SECONDS_EACH" \
        -max_len="${MAX_LEN[$target]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$BUILD/artifacts/${target}-" "$corpus" "$ROOT/fuzz/corpus/$target" \
        2>"$BUILD/$target.log" || {
        tail -n 60 "$BUILD/$target.log"
        echo "$target: the fuzzer failed; see $BUILD/$target.log and $BUILD/artifacts" >&2
        exit 1
    }
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$BUILD/$target.log" |
        sed "s/^/   /"
done
