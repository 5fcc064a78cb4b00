#!/bin/sh
# Draws the pictures of the tech room and the cutscene viewer that are not
# screen art (the credits pictures are credits.sh's):
#
#   techroom.sh INTERFACE_DIR FRAMES_DIR
#
# INTERFACE_DIR gets the still images (8-bit palette PCX):
#   tech_greenlaser   the Green Laser's tech-room still (a green bolt),
#   intel_raiders     the raiders' intelligence still (a jagged red mark).
# FRAMES_DIR gets the frames for anigen (several frames in one PPM):
#   tech_redlaser.ppm   twelve 160x120 frames of a red bolt crossing,
#   intel_holmar.ppm    eight 160x120 frames of a turning blue emblem.
set -eu
out=$1
frames=$2
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 64 -type Palette"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The red laser: a bolt that moves left to right over a dark grid.
i=0
list=""
while [ $i -lt 12 ]; do
    x=$((10 + i * 12))
    "$convert" -size 160x120 xc:'#08101c' -stroke '#1c2c44' \
        -draw "line 0,30 159,30" -draw "line 0,60 159,60" -draw "line 0,90 159,90" \
        -draw "line 40,0 40,119" -draw "line 80,0 80,119" -draw "line 120,0 120,119" \
        -stroke none -fill '#ff3020' -draw "roundrectangle $x,56 $((x + 30)),64 4,4" \
        -fill '#ffd0c0' -draw "line $((x + 4)),60 $((x + 26)),60" \
        "$work/red_$i.png"
    list="$list $work/red_$i.png"
    i=$((i + 1))
done
# shellcheck disable=SC2086 # the frame list
"$convert" $list -depth 8 "PPM:$frames/tech_redlaser.ppm"

# The navy emblem: a blue diamond whose width swings as if turning.
i=0
list=""
for half in 40 34 22 8 8 22 34 40; do
    "$convert" -size 160x120 xc:'#08101c' -fill '#2c64c8' -stroke '#a0c8ff' \
        -draw "polygon 80,15 $((80 + half)),60 80,105 $((80 - half)),60" \
        "$work/navy_$i.png"
    list="$list $work/navy_$i.png"
    i=$((i + 1))
done
# shellcheck disable=SC2086
"$convert" $list -depth 8 "PPM:$frames/intel_holmar.ppm"

# shellcheck disable=SC2086 # $pcx holds several options
"$convert" -size 160x120 xc:'#08101c' -fill '#30ff40' -draw "roundrectangle 20,54 140,66 6,6" \
    -fill '#e0ffe0' -draw "line 28,60 132,60" $pcx "PCX:$out/tech_greenlaser.pcx"
# shellcheck disable=SC2086
"$convert" -size 160x120 xc:'#08101c' -fill '#c83232' -stroke '#ff9090' \
    -draw "polygon 30,100 60,20 80,70 100,30 130,100 80,85" $pcx "PCX:$out/intel_raiders.pcx"
