#!/bin/sh
# Films a scene of ours with the game's own engine: runs scenefilm (the game
# playing a staged mission with a fixed frame time, every frame written by
# the OpenGL renderer's frame dump) on a private virtual display, in a
# private home folder, on the built data set, and moves the frames out.
#
#   film.sh OUTDIR MISSION FRAMES FPS SEED
#
# OUTDIR receives frm0000.tga onward (1024 x 768, rows bottom up). The
# environment names the tools: SCENEFILM, DATA_ROOT (the folder holding the
# built "data"), XVFB (the X server).
set -eu
out=$1 mission=$2 frames=$3 fps=$4 seed=$5
scenefilm=${SCENEFILM:?}
data_root=${DATA_ROOT:?}
xvfb=${XVFB:-Xvfb}

home=$(mktemp -d)
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$home"' EXIT
user="$home/Library/MRV Zorevoze"
mkdir -p "$user/data/missions" "$out"
cp "$mission" "$user/data/missions/"
# The game's smallest window; the frames are scaled down when encoded.
printf '[Default]\nVideocardCv2core=OGL -(1024x768)x16 bit\n\n' >"$user/cv2_core.ini"

rm -f "$out"/frm*.tga
# A display of its own, numbered by the server: two films made side by side
# (or another program's server) never race for one number, as they can when
# a free number is guessed from the lock files. A server that goes away
# before the film has its window (another program on the machine may end
# it) is started afresh, up to three times.
start_display() {
    rm -f "$home/display"
    # -noreset: a server resets when its last client goes, and a window
    # opened while it resets is refused (the video driver's probe before
    # the film's own window is such a client).
    "$xvfb" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$home/display" 2>"$home/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 1 200); do
        [ -s "$home/display" ] && return 0
        sleep 0.1
    done
    cat "$home/xvfb.log" >&2
    echo "film.sh: the virtual display did not start" >&2
    exit 1
}
stop_display() {
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}
attempt=1
while :; do
    start_display
    # No sound card is needed, the window is the private display's whatever
    # video driver the caller's environment names, and a sanitizer build's
    # leak check has nothing to say about a film.
    if DISPLAY=":$(head -n1 "$home/display")" HOME="$home" CV2_DATA_ROOT="$data_root" ALSOFT_DRIVERS=null \
        SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        "$scenefilm" "$(basename "$mission")" "$frames" "$fps" "$seed" >"$home/film.log" 2>&1; then
        break
    fi
    if [ "$attempt" -lt 3 ] && grep -q "Couldn't open X11 display" "$home/film.log"; then
        stop_display
        rm -f "$user/data"/frm*.tga
        attempt=$((attempt + 1))
        continue
    fi
    cat "$home/film.log" >&2
    exit 1
done
count=$(find "$user/data" -maxdepth 1 -name 'frm*.tga' | wc -l)
if [ "$count" -ne "$frames" ]; then
    cat "$home/film.log" >&2
    echo "film.sh: $count of $frames frames were written" >&2
    exit 1
fi
mv "$user/data"/frm*.tga "$out/"
