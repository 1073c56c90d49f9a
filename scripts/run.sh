#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it (arguments pass through).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/common.sh"
bash "$ROOT/scripts/deps.sh" "${BUILD_PACKAGES[@]}"
# The dev preset's tree (build/) without the tests, warnings not errors: a newer
# compiler's new warnings must not stop a user's build.
(
    cd "$ROOT"
    cmake --preset dev -DTAVORIN_BUILD_TESTS=OFF -DTAVORIN_WERROR=OFF >/dev/null
    cmake --build --preset dev -j"$(nproc)"
)
exe="$ROOT/build/app/Tavorin"
# A first run gets the sample list; an existing Tavorin.txt is the user's and stays.
if [ ! -e "$(dirname "$exe")/Tavorin.txt" ] && [ ! -L "$(dirname "$exe")/Tavorin.txt" ]; then
    cp "$ROOT/examples/Tavorin.txt" "$(dirname "$exe")/Tavorin.txt"
    echo "Placed the sample examples/Tavorin.txt beside $exe"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. Built $exe; to start it without a desktop:"
    echo "  apt-get install -y xvfb xauth && xvfb-run -a $exe"
    exit 1
fi
exec "$exe" "$@"
