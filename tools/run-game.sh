#!/bin/sh
# Installs what is missing, builds the program with its bundled data set and
# starts it in a window. Extra arguments are passed to the program.
#
# With a display (DISPLAY set) the game runs there until Escape in its window
# or Ctrl-C in this terminal ends it. Without one it runs on a virtual display: once its first
# frame is up, a screenshot is taken (with the game's own screenshot key when
# the current screen reads keys, else from the display) and written to
# build/screenshot.png, and the game is ended.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"

jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target zorevoze

game="$build/zorevoze"
caption="Merovane: Zorevoze"
# The game reads SIGINT and SIGTERM as a close request of its window, which it
# leaves to its menus; it is ended here with SIGKILL instead.
game_pid=""
end_game() {
    if [ -n "$game_pid" ]; then
        kill -KILL "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
        game_pid=""
    fi
}

if [ -n "${DISPLAY:-}" ]; then
    trap 'end_game; exit 130' INT TERM
    "$game" -window "$@" &
    game_pid=$!
    status=0
    wait "$game_pid" || status=$?
    exit "$status"
fi

# ---- no display: a virtual one, a screenshot, and the end
displayfile=$(mktemp)
log="$build/zorevoze.log"
shot="$build/screenshot.png"
frame=$(mktemp --suffix=.png)
# The packaged ImageMagick; a wrapper of the same name may come first on PATH.
convert=convert
[ -x /usr/bin/convert ] && convert=/usr/bin/convert
xvfb_pid=""
cleanup() {
    end_game
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$displayfile" "$frame"
}
trap 'cleanup' EXIT
trap 'exit 130' INT TERM

# -noreset: a client connecting while the server resets after its last client
# left could not open the display.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
done
if [ ! -s "$displayfile" ]; then
    echo "run-game: the virtual display did not start" >&2
    exit 1
fi
DISPLAY=":$(head -n1 "$displayfile")"
export DISPLAY
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

echo "No display: running on the virtual display $DISPLAY (output in $log)"
"$game" -window "$@" >"$log" 2>&1 &
game_pid=$!

# Fails with the game's output when it has ended.
check_running() {
    if ! kill -0 "$game_pid" 2>/dev/null; then
        status=0
        wait "$game_pid" || status=$?
        game_pid=""
        echo "run-game: the game ended with status $status before showing a frame:" >&2
        cat "$log" >&2
        exit 1
    fi
}

# The window, then its first frame: the display holds more than black.
window=""
for _ in $(seq 1 600); do
    check_running
    window=$(xdotool search --name "^$caption\$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "run-game: no window titled \"$caption\" after 60 seconds" >&2
    exit 1
fi
drawn=0
for _ in $(seq 1 300); do
    check_running
    if import -window root "$frame" 2>/dev/null &&
        [ "$("$convert" "$frame" -format '%[fx:maxima]' info: 2>/dev/null || echo 0)" != "0" ]; then
        drawn=1
        break
    fi
    sleep 0.1
done
if [ "$drawn" = 0 ]; then
    echo "run-game: the window stayed black for 30 seconds" >&2
    exit 1
fi

# The game's screenshot key writes screenNNNN.tga into the user folder when
# the current screen reads keys; otherwise the display's picture is kept.
shots="$HOME/Library/MRV Zorevoze/screenshots"
marker=$(mktemp)
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key Print 2>/dev/null || true
taken=""
for _ in $(seq 1 30); do
    taken=$(find "$shots" -name 'screen*.tga' -newer "$marker" 2>/dev/null | head -n1)
    if [ -n "$taken" ]; then
        sleep 0.5
        break
    fi
    sleep 0.1
done
rm -f "$marker"
if [ -n "$taken" ] && "$convert" "$taken" -auto-orient "$shot" 2>/dev/null; then
    echo "Screenshot (the game's own, $taken): $shot"
else
    import -window root "$shot"
    echo "Screenshot (of the virtual display): $shot"
fi
end_game
