#!/bin/sh
# Writes the bundled Ogg Theora movie "sunrise.ogg": 36 frames (320 x 240,
# 12 per second) drawn by ImageMagick, a disc rising over a darkening
# horizon, with a rising tone made by sox, put together by ffmpeg with
# libtheora (4:2:0, as the player needs) and libvorbis.
#
#   movie.sh OUTFILE
set -eu
out=$1
convert=${CONVERT:-convert}
sox=${SOX:-sox}
ffmpeg=${FFMPEG:-ffmpeg}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

i=0
while [ $i -lt 36 ]; do
    y=$((200 - i * 4))
    shade=$((20 + i * 3))
    "$convert" -size 320x240 "gradient:rgb(10,10,$shade)-rgb(200,110,40)" \
        -fill "rgb(255,230,120)" -draw "circle 160,$y 160,$((y + 24))" \
        -fill "rgb(20,40,20)" -draw "rectangle 0,200 319,239" \
        "$work/frame$(printf %03d $i).png"
    i=$((i + 1))
done
"$sox" -D -R -n -r 22050 -c 1 -b 16 -e signed-integer "$work/tone.wav" synth 3 sine 262:330 vol 0.4
"$ffmpeg" -v error -y -framerate 12 -i "$work/frame%03d.png" -i "$work/tone.wav" \
    -c:v libtheora -q:v 7 -pix_fmt yuv420p -c:a libvorbis -shortest -f ogg "$out"
