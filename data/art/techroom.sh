#!/bin/sh
# Draws the pictures of the tech room, the credits and the cutscene viewer
# that are not screen art:
#
#   techroom.sh INTERFACE_DIR FRAMES_DIR
#
# INTERFACE_DIR gets the still images (8-bit palette PCX):
#   tech_greenlaser   the Green Laser's tech-room still (a green bolt),
#   intel_raiders     the raiders' intelligence still (a jagged red mark),
#   CrIm00 .. CrIm03  four credits pictures (394x286), 2_CrIm00 .. 2_CrIm03
#                     the same at 1024x768 (629x455).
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

# Credits pictures: a sky gradient with a planet and a ring of stars, one
# palette of colours each.
picture() {
    file=$1 w=$2 h=$3 top=$4 bottom=$5 planet=$6
    r=$((h / 4))
    cx=$((w * 2 / 3)) cy=$((h / 2))
    # shellcheck disable=SC2086
    "$convert" -size "${w}x${h}" gradient:"$top"-"$bottom" -fill "$planet" \
        -draw "circle $cx,$cy $((cx + r)),$cy" -fill white \
        -draw "point $((w / 8)),$((h / 6))" -draw "point $((w / 4)),$((h / 3))" \
        -draw "point $((w / 6)),$((h * 2 / 3))" -draw "point $((w / 3)),$((h / 8))" \
        $pcx "PCX:$file"
}
n=0
for colours in "#000814 #1c3c6c #c87832" "#100008 #5c1c48 #48a0c8" "#020c04 #1c5c2c #e0d070" \
    "#0c0c0c #3c3c58 #d04040"; do
    # shellcheck disable=SC2086 # three colours
    set -- $colours
    picture "$out/CrIm0$n.pcx" 394 286 "$1" "$2" "$3"
    picture "$out/2_CrIm0$n.pcx" 629 455 "$1" "$2" "$3"
    n=$((n + 1))
done
