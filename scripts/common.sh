# Shared by run.sh, test.sh and bench/run_benchmarks.sh: the packages, and a
# plain tree for the benchmarks. The trees of run.sh and test.sh are the
# presets of CMakePresets.json (dev, release, asan).
# libical, nlohmann-json and CLI11 serve the calendar exchange and tavorin-cli;
# xxhash tells whether the data file changed on disk since the load; pugixml
# reads production calendars (XML).
BUILD_PACKAGES=(g++ make cmake pkg-config libicu-dev qt6-base-dev qt6-translations-l10n fonts-dejavu-core
    libical-dev nlohmann-json3-dev libcli11-dev libxxhash-dev libpugixml-dev)
# xvfb, xauth and xdotool drive the real editor on a real X display, with
# openbox as its window manager; python3 with icalendar and
# recurring-ical-events is the independent calendar client that expands our
# exports; python3-holidays makes per-year holiday calendars; poppler-utils
# reads our PDFs back.
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool openbox
    python3 python3-icalendar python3-recurring-ical-events python3-holidays python3-dateutil
    poppler-utils)
# The sanitizer builds use g++; the fuzz targets need clang and its libFuzzer;
# clang-tidy analyses every layer.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev clang-tidy-14)

build_tree() { # build_tree DIR [cmake args...]
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}
