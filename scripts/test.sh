#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Each tree is
# a preset of CMakePresets.json; warnings are errors in all of them.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/common.sh"
bash "$ROOT/scripts/deps.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
cd "$ROOT"
TIMEFORMAT='== %0R s'

# preset NAME: configures, builds and tests one preset.
preset() {
    echo "== preset $1"
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j"$(nproc)"
    ctest --preset "$1" -j"$(nproc)"
}

# build/: the editor and every test, RelWithDebInfo.
time preset dev
# clang-tidy over every layer with build/'s compile commands.
time bash "$ROOT/scripts/tidy.sh" "$ROOT/build"
# build-release/: the editor and tavorin-cli as users get them (-O3), with the
# model and exchange tests.
time preset release
# build-asan/: everything again, windows included, under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection. Qt need not be built with
# them: its own memory is simply not checked.
time preset asan
# build-tsan/: the Qt-free layers and their tests again under ThreadSanitizer:
# the model splits its largest loads and sorts over two threads.
time preset tsan

# A short run of each fuzz target; fuzz/run.sh SECONDS runs them longer.
time bash "$ROOT/fuzz/run.sh" "${FUZZ_SECONDS:-15}"
