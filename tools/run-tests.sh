#!/bin/sh
# Installs what is missing, then builds the engine and its tests twice and runs
# every test in both builds:
#   build       the normal build;
#   build-asan  with AddressSanitizer and UndefinedBehaviorSanitizer (clang),
#               where the first finding fails the test (options:
#               test/CMakeLists.txt).
# Headless tests run directly, OpenGL tests under a virtual X display. Last,
# every fuzzing harness replays its committed corpus and fuzzes briefly
# (tools/fuzz.sh --ci). The exit status is non-zero when anything failed; a
# summary of every stage and every failed test run ends the output.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"

jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

status=0
summary=$(mktemp)
xvfb_pid=""
displayfile=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    if [ -n "$displayfile" ]; then
        rm -f "$displayfile"
    fi
    rm -f "$summary"
}
trap cleanup EXIT

# One virtual display for the GL tests of both builds, started on first use.
start_display() {
    [ -n "$xvfb_pid" ] && return 0
    displayfile=$(mktemp)
    # -noreset: the server would reset each time its last client leaves,
    # and a test connecting during the reset cannot open the display.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$displayfile" ] && break
        sleep 0.1
    done
}

# build_and_test <folder> default|clang <cmake options...>
build_and_test() {
    build="$root/$1"
    compiler=$2
    shift 2
    if [ "$compiler" = clang ]; then
        # A folder configured with another compiler is started afresh.
        if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:.*clang++\$" "$build/CMakeCache.txt"; then
            rm -rf "$build"
        fi
        set -- -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"
    fi
    echo "== $(basename "$build"): building"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    if ! cmake --build "$build" -j "$jobs"; then
        echo "$(basename "$build"): BUILD FAILED" >>"$summary"
        status=1
        return 0
    fi
    run_suite "$build" headless
    if (cd "$build" && ctest -N -L gl | grep -q "Total Tests: [1-9]"); then
        start_display
        DISPLAY=":$(head -n1 "$displayfile")"
        export DISPLAY
        run_suite "$build" gl
    fi
}

# run_suite <build folder> headless|gl: runs one label's tests. A test that
# fails is run up to twice more, so that a machine too loaded for a real
# window's timing does not fail the whole run; every failure, also one that
# passed on a later run, is listed in the summary at the end.
run_suite() {
    name="$(basename "$1") $2"
    echo "== $name tests"
    log="$1/ctest-$2.log"
    if (cd "$1" && ctest -L "$2" -j "$jobs" --output-on-failure --timeout 300 \
            --repeat until-pass:3) >"$log" 2>&1; then
        result=passed
    else
        result=FAILED
        status=1
    fi
    cat "$log"
    {
        echo "$name: $result"
        # ctest's own lines for a run that did not pass ("***Failed",
        # "***Timeout", "***Exception", "Not Run").
        grep -E "Test +#[0-9]+: .*(\*\*\*(Failed|Timeout|Exception)|Not Run)" "$log" | sed 's/^/    /' || true
    } >>"$summary"
}

build_and_test build default
# The sanitizer build is made with clang and also holds the fuzzing
# harnesses (the same objects serve both); it has no benchmarks (timings
# under the sanitizers mean nothing).
build_and_test build-asan clang -DENGINE_SANITIZE=ON -DENGINE_FUZZ=ON -DENGINE_BENCH=OFF

echo "== fuzzing harnesses"
if FUZZ_BUILD_DIR="$root/build-asan" "$root/tools/fuzz.sh" --ci; then
    echo "fuzzing: passed" >>"$summary"
else
    echo "fuzzing: FAILED" >>"$summary"
    status=1
fi

# The summary comes last, where a reader of a long log looks first.
echo "== summary"
cat "$summary"
exit $status
