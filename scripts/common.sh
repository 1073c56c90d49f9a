# Shared by run.sh, test.sh and bench/run_benchmarks.sh: the packages, and a
# plain tree for the benchmarks. The trees of run.sh and test.sh are the
# presets of CMakePresets.json (dev, release, asan).
BUILD_PACKAGES=(g++ make cmake pkg-config libicu-dev qt6-base-dev qt6-translations-l10n fonts-dejavu-core)
# xvfb, xauth and xdotool drive the real editor on a real X display.
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool)
# The sanitizer build uses g++; the fuzz targets need clang and its libFuzzer.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

build_tree() { # build_tree DIR [cmake args...]
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}
