# Shared by run.sh and test.sh: the packages and the build.
BUILD_PACKAGES=(g++ make cmake pkg-config libicu-dev qt6-base-dev qt6-translations-l10n fonts-dejavu-core)
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev)

build_tree() { # build_tree DIR [cmake args...]
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}
