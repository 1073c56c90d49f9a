#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/common.sh"
bash "$ROOT/scripts/deps.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
build_tree "$ROOT/build" -DTAVORIN_BUILD_TESTS=ON
cd "$ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error -j"$(nproc)"
cd "$ROOT"

# The model, the fault tests and tavorin-bench again under AddressSanitizer and
# UndefinedBehaviorSanitizer (no windows: Qt is not built with them).
build_tree "$ROOT/build-asan" -DTAVORIN_BUILD_UI=OFF -DCMAKE_CXX_FLAGS="$SANITIZE_FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE_FLAGS"
(cd "$ROOT/build-asan" && ctest --output-on-failure --no-tests=error -j"$(nproc)")

# A short run of each fuzz target; fuzz/run.sh SECONDS runs them longer.
bash "$ROOT/fuzz/run.sh" "${FUZZ_SECONDS:-15}"
