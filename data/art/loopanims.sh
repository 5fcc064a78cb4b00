#!/bin/sh
# Draws the frames of the animations around the mission loop and the story
# screen:
#
#   loopanims.sh FRAMES_DIR
#
# FRAMES_DIR gets the frames for anigen (several frames in one PPM):
#   boom.ppm          a burst of light growing and fading, 12 frames of
#                     120x120;
#   lb_derelict.ppm   the optional mission of our campaign: a dark hulk
#                     turning slowly with a beacon blinking on it, 16
#                     frames of 200x120.
set -eu
frames=$1
convert=${CONVERT:-convert}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

list=""
i=0
while [ $i -lt 12 ]; do
    r=$((6 + i * 4))
    g=$((220 - i * 15))
    "$convert" -size 120x120 xc:'#04060a' +antialias -stroke none -fill "rgb(250,$g,40)" \
        -draw "circle 60,60 $((60 + r)),60" -fill '#fff0c0' -draw "circle 60,60 $((60 + r / 3)),60" \
        "$work/boom_$i.png"
    list="$list $work/boom_$i.png"
    i=$((i + 1))
done
# shellcheck disable=SC2086
"$convert" $list -depth 8 "PPM:$frames/boom.ppm"

list=""
i=0
while [ $i -lt 16 ]; do
    dx=$(( (i % 8) * 2 - 8 ))
    beacon='#301010'
    if [ $((i % 4)) -lt 2 ]; then
        beacon='#ff3020'
    fi
    "$convert" -size 200x120 xc:'#02040a' +antialias -fill '#b4b4c8' \
        -draw "point 15,20" -draw "point 180,95" -draw "point 140,18" -draw "point 40,100" \
        -fill '#505868' -stroke '#8890a0' -draw "polygon $((60 + dx)),45 $((150 - dx)),52 $((140 - dx)),75 $((70 + dx)),70" \
        -stroke none -fill "$beacon" -draw "circle $((105)),48 $((108)),48" "$work/lbd_$i.png"
    list="$list $work/lbd_$i.png"
    i=$((i + 1))
done
# shellcheck disable=SC2086
"$convert" $list -depth 8 "PPM:$frames/lb_derelict.ppm"
