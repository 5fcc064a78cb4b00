#!/bin/sh
# Installs what is missing, builds the engine and its tests, and runs every
# test: headless ones directly, OpenGL ones under a virtual X display.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"

jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

cd "$build"
status=0
ctest -L headless -j "$jobs" --output-on-failure --timeout 300 || status=1

if ctest -N -L gl | grep -q "Total Tests: [1-9]"; then
    displayfile=$(mktemp)
    # -noreset: the server would reset each time its last client leaves,
    # and a test connecting during the reset cannot open the display.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$displayfile"' EXIT
    for _ in $(seq 1 100); do
        [ -s "$displayfile" ] && break
        sleep 0.1
    done
    DISPLAY=":$(head -n1 "$displayfile")" ctest -L gl -j "$jobs" --output-on-failure --timeout 300 || status=1
fi

exit $status
