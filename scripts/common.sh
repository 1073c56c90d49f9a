# Shared by run.sh and test.sh: the packages and the build.
BUILD_PACKAGES=(g++ make cmake pkg-config libicu-dev qt6-base-dev qt6-translations-l10n fonts-dejavu-core)
# xvfb, xauth and xdotool drive the real editor on a real X display.
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool)
# The sanitizer build uses g++; the fuzz targets need clang and its libFuzzer.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
SANITIZE_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

build_tree() { # build_tree DIR [cmake args...]
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}
