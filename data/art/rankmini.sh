#!/bin/sh
# Draws the small rank icons shown before each callsign in the barracks.
#
#   rankmini.sh FRAMESDIR
#
# Writes IconRankMini.ppm: ten 30x14 frames, frame r the icon of rank r
# (r + 1 gold stripes up to five, then a silver bar under five stripes for
# each rank above).
set -eu
frames=$1
convert=${CONVERT:-convert}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

list=""
r=0
while [ $r -lt 10 ]; do
    stripes=$((r + 1))
    [ $stripes -le 5 ] || stripes=5
    bars=$((r - 4))
    [ $bars -ge 0 ] || bars=0
    draw=""
    i=0
    while [ $i -lt $stripes ]; do
        x=$((2 + i * 5))
        draw="$draw rectangle $x,2 $((x + 3)),8"
        i=$((i + 1))
    done
    bar_draw=""
    i=0
    while [ $i -lt $bars ]; do
        x=$((2 + i * 5))
        bar_draw="$bar_draw rectangle $x,10 $((x + 3)),12"
        i=$((i + 1))
    done
    "$convert" -size 30x14 xc:'#141c28' -fill '#e0b030' -draw "$draw" \
        ${bar_draw:+-fill '#d0d0e0' -draw "$bar_draw"} "$work/rank_$r.png"
    list="$list $work/rank_$r.png"
    r=$((r + 1))
done
# shellcheck disable=SC2086 # the frame list
"$convert" $list -depth 8 "PPM:$frames/IconRankMini.ppm"
