#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it (arguments pass through).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/common.sh"
# The shared tree is configured with its tests, so GoogleTest must be there.
bash "$ROOT/scripts/deps.sh" "${BUILD_PACKAGES[@]}" googletest libgtest-dev
# The release preset's tree (build-release/), the one scripts/test.sh builds
# too, so that neither command compiles what the other already has; only the
# two programs, never the tests or the benchmarks.
(
    cd "$ROOT"
    cmake --preset release >/dev/null
    cmake --build --preset run -j"$(nproc)"
)
exe="$ROOT/build-release/app/Tavorin"
# A first run gets the sample list; an existing Tavorin.txt is the user's and
# stays. A list kept beside the editor of build/ (where run.sh built it
# before) is carried over rather than the sample: it is the user's.
here="$(dirname "$exe")/Tavorin.txt"
if [ ! -e "$here" ] && [ ! -L "$here" ]; then
    earlier="$ROOT/build/app/Tavorin.txt"
    if [ -f "$earlier" ] && ! cmp -s "$earlier" "$ROOT/examples/Tavorin.txt"; then
        cp "$earlier" "$here"
        echo "Copied your list $earlier beside $exe (the old one stays where it was)"
    else
        cp "$ROOT/examples/Tavorin.txt" "$here"
        echo "Placed the sample examples/Tavorin.txt beside $exe"
    fi
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. Built $exe; to start it without a desktop:"
    echo "  apt-get install -y xvfb xauth && xvfb-run -a $exe"
    exit 1
fi
exec "$exe" "$@"
