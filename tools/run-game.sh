#!/bin/sh
# Installs what is missing, builds the program and starts it on the bundled
# data. Extra arguments are passed to the program.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"

jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target zorevoze

exec "$build/zorevoze" "$@"
