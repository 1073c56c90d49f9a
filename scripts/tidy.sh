#!/usr/bin/env bash
# Static analysis of every layer (model/, exchange/, cli/, print/, ui/, app/)
# with the checks of .clang-tidy over a configured tree's compile_commands.json:
#   bash scripts/tidy.sh [BUILD_DIR]   (default build/, the dev preset's tree)
# The tree must build the windows (the dev or asan preset), so that ui/,
# print/ and app/ have compile commands; the files Qt generates in it are
# left out. One clang-tidy per processor. Any finding fails.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
[ -f "$BUILD/compile_commands.json" ] || {
    echo "tidy.sh: no $BUILD/compile_commands.json; configure a preset first" >&2
    exit 2
}
grep -q "\"$ROOT/ui/[^\"]*\\.cpp\"" "$BUILD/compile_commands.json" || {
    echo "tidy.sh: $BUILD does not build the windows; configure the dev preset" >&2
    exit 2
}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Only our own files, named from the root (sub-folders too): the moc files and
# headers Qt generates in the tree, and the tests, do not match.
layers="^$ROOT/(model|exchange|cli|print|ui|app)/.*"
run-clang-tidy-14 -p "$BUILD" -j"$(nproc)" -quiet -header-filter="$layers\.h$" "$layers\.cpp$" \
    >"$out" 2>&1 || true
if grep -q -E "(warning|error):" "$out"; then
    grep -E -A3 "(warning|error):" "$out" | sed 's/\x1b\[[0-9;]*m//g'
    echo "tidy.sh: clang-tidy found the above" >&2
    exit 1
fi
echo "tidy.sh: model/, exchange/, cli/, print/, ui/ and app/ are clean"
