#!/usr/bin/env bash
# Static analysis of the Qt-free layers (model/, exchange/, cli/) with the
# checks of .clang-tidy over a configured tree's compile_commands.json:
#   bash scripts/tidy.sh [BUILD_DIR]   (default build/, the dev preset's tree)
# Any finding fails.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
[ -f "$BUILD/compile_commands.json" ] || {
    echo "tidy.sh: no $BUILD/compile_commands.json; configure a preset first" >&2
    exit 2
}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
run-clang-tidy-14 -p "$BUILD" -j"$(nproc)" -quiet "$ROOT/(model|exchange|cli)/.*\.cpp$" >"$out" 2>&1 ||
    true
if grep -q -E "(warning|error):" "$out"; then
    grep -E -A3 "(warning|error):" "$out" | sed 's/\x1b\[[0-9;]*m//g'
    echo "tidy.sh: clang-tidy found the above" >&2
    exit 1
fi
echo "tidy.sh: model/, exchange/ and cli/ are clean"
