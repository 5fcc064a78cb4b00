#!/bin/sh
# Installs what is missing, then builds the engine and its tests twice and runs
# every test in both builds:
#   build       the normal build;
#   build-asan  with AddressSanitizer and UndefinedBehaviorSanitizer (clang),
#               where the first finding fails the test (options:
#               test/CMakeLists.txt).
# Headless tests run directly, OpenGL tests under a virtual X display, each
# test program whole in shards over the processors (tools/test-shards.py).
# Each build's OpenGL tests run in the background from the end of the build
# to the next build (the normal build's beside its headless tests and the
# sanitizer build, the sanitizer build's beside its headless tests and the
# fuzzers): most of their time goes to real windows that wait on the
# game's frames, which leave the processors half idle. What runs beside
# them runs at a lower priority, so that the game keeps its frame rate.
# Last, every fuzzing harness replays its committed corpus and fuzzes
# briefly (tools/fuzz.sh --ci). The exit status is non-zero when anything
# failed; a summary of every stage, every failed test run and the time of
# each stage ends the output.
#
#   tools/run-tests.sh [normal] [asan] [fuzz]
# runs only the stages named (default: all three, in that order): "asan" is
# the sanitizer build and its tests alone, "fuzz" the fuzzing harnesses
# alone (in build-asan when it is there, else in build-fuzz).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
stages="${*:-normal asan fuzz}"
for s in $stages; do
    case "$s" in
    normal|asan|fuzz) ;;
    *) echo "usage: $0 [normal] [asan] [fuzz]" >&2; exit 2 ;;
    esac
done
wants() {
    case " $stages " in *" $1 "*) return 0 ;; esac
    return 1
}
"$root/tools/install-deps.sh"

jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

status=0
# Each suite's summary, stage time and counts go to files of their own (a
# suite run in the background cannot set this shell's variables); the
# summary puts them together in the order the stages were started.
results=$(mktemp -d)
suites=0
xvfb_pid=""
displayfile=""
background=""
cleanup() {
    for pid in $background; do
        kill "$pid" 2>/dev/null || true
    done
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    if [ -n "$displayfile" ]; then
        rm -f "$displayfile"
    fi
    rm -rf "$results"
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

# next_part: a new numbered part of the summary ($part), in start order.
next_part() {
    suites=$((suites + 1))
    part="$results/$(printf '%03d' "$suites")"
}

# stage_time <name> <seconds>: one line of the summary's table of stage
# times (into the current part).
stage_time() {
    printf '    %-28s %5d s\n' "$1" "$2" >>"$part.time"
}

# failed: the run's status becomes non-zero (also from a background suite).
failed() {
    status=1
    : >"$results/failed"
}

# build_and_test <folder> default|clang <cmake options...>: builds, waits
# for the OpenGL tests of the build before, then starts this build's OpenGL
# tests in the background and runs its headless tests beside them; what
# follows runs beside them too until the next build is made.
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
    name=$(basename "$build")
    echo "== $name: building"
    next_part
    started=$(date +%s)
    if ! $beside cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null ||
        ! $beside cmake --build "$build" -j "$jobs"; then
        echo "$name: BUILD FAILED" >>"$part.summary"
        failed
        return 0
    fi
    stage_time "$name build" $(($(date +%s) - started))
    # One build's OpenGL tests at a time: each needs its displays' input
    # focus for its real windows.
    wait_background
    next_part
    headless_part=$part
    next_part
    # This first CTest run also lists the new test programs' tests (their
    # lists are written when CTest runs): the two suites' runs beside each
    # other then only read them.
    if (cd "$build" && ctest -N -L gl | grep -q "Total Tests: [1-9]"); then
        start_display
        DISPLAY=":$(head -n1 "$displayfile")"
        export DISPLAY
        echo "== $name gl tests: started, beside what follows"
        run_suite "$build" gl "$part" quiet &
        background="$background $!"
        beside="nice -n 10"
    fi
    run_suite "$build" headless "$headless_part"
}

# beside: the command prefix of work run beside OpenGL tests in the
# background (a lower priority), empty when none run.
beside=""
wait_background() {
    for pid in $background; do
        wait "$pid" || true
    done
    background=""
    beside=""
}

# run_suite <build folder> headless|gl <part> [quiet]: runs one label's
# tests, each test program whole in shards over the processors
# (tools/test-shards.py), into that part of the summary. A test that fails
# is run up to twice more, alone, so that a machine too loaded for a real
# window's timing does not fail the whole run; every failed run, also one whose test passed later, is listed
# in the summary at the end. With quiet (a suite in the background) its log
# is shown when it ends, whole, not mixed into what runs beside it; without,
# it runs below the suite in the background, if any.
run_suite() {
    name="$(basename "$1") $2"
    part=$3
    [ $# -gt 3 ] || echo "== $name tests"
    log="$1/test-$2.log"
    started=$(date +%s)
    runner=""
    [ $# -gt 3 ] || runner=$beside
    if $runner python3 "$root/tools/test-shards.py" "$1" "$2" -j "$jobs" --tries 3 --timeout 300 >"$log" 2>&1; then
        result=passed
    else
        result=FAILED
        failed
    fi
    stage_time "$name tests" $(($(date +%s) - started))
    [ $# -gt 3 ] && echo "== $name tests: ended"
    cat "$log"
    counts=$(tail -n1 "$log")
    {
        echo "$name: $result ($counts)"
        grep -E "^    failed run: " "$log" || true
    } >>"$part.summary"
    # A log whose last line has no counts (the runner died) counts nothing.
    passed=$(echo "$counts" | sed -n 's/^\([0-9]*\) passed.*/\1/p')
    failed=$(echo "$counts" | sed -n 's/.* \([0-9]*\) failed$/\1/p')
    echo "${passed:-0} ${failed:-0}" >"$part.counts"
}

all_started=$(date +%s)
# CI builds what it runs: no benchmarks. The test programs are compiled
# from batches of test files (ENGINE_TEST_BATCHES, test/CMakeLists.txt),
# which a cold build needs far less time for.
if wants normal; then
    # Module state stays in its module: no new exported global that only one
    # source file uses.
    echo "== module globals"
    next_part
    if python3 "$root/tools/module-globals.py"; then
        echo "module globals: passed" >>"$part.summary"
    else
        echo "module globals: FAILED" >>"$part.summary"
        failed
    fi
    build_and_test build default -DENGINE_BENCH=OFF -DENGINE_TEST_BATCHES=ON
fi
# The sanitizer build is made with clang and also holds the fuzzing
# harnesses (the same objects serve both); it has no benchmarks (timings
# under the sanitizers mean nothing).
if wants asan; then
    build_and_test build-asan clang -DENGINE_SANITIZE=ON -DENGINE_FUZZ=ON -DENGINE_BENCH=OFF -DENGINE_TEST_BATCHES=ON
fi

if wants fuzz; then
    echo "== fuzzing harnesses"
    next_part
    started=$(date +%s)
    fuzz_build="$root/build-fuzz"
    if [ -f "$root/build-asan/CMakeCache.txt" ]; then
        fuzz_build="$root/build-asan"
    fi
    if FUZZ_BUILD_DIR="$fuzz_build" $beside "$root/tools/fuzz.sh" --ci; then
        echo "fuzzing: passed" >>"$part.summary"
    else
        echo "fuzzing: FAILED" >>"$part.summary"
        failed
    fi
    stage_time "fuzz replay and fuzzing" $(($(date +%s) - started))
fi
wait_background
next_part
stage_time "all" $(($(date +%s) - all_started))
[ -f "$results/failed" ] && status=1

# The summary comes last, where a reader of a long log looks first.
echo "== summary"
cat "$results"/*.summary 2>/dev/null || true
echo "stage times on $jobs processors (a build's OpenGL tests run beside what follows them up to the next build):"
cat "$results"/*.time
passed_total=0
failed_total=0
for f in "$results"/*.counts; do
    [ -f "$f" ] || continue
    read -r p q <"$f"
    passed_total=$((passed_total + p))
    failed_total=$((failed_total + q))
done
echo "$passed_total passed, $failed_total failed"
exit $status
