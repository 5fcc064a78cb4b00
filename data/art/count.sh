#!/bin/sh
# Draws the frames of the mission sync screen's launch countdown, for
# anigen: the digits 5 down to 1, one a second at FPS frames a second, each
# inside a ring that runs down over its second.
#
#   count.sh OUTFILE SIZE FPS
#
# Writes OUTFILE, a PPM file of 5 x FPS frames of SIZE x SIZE.
set -eu
out=$1
size=$2
fps=$3
convert=${CONVERT:-convert}
font=${DEJAVU_DIR:-/usr/share/fonts/truetype/dejavu}/DejaVuSans-Bold.ttf

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

centre=$((size / 2))
radius=$((size * 2 / 5))
stroke=$((size / 16 + 1))
point=$((size / 2))

list=""
digit=5
n=0
while [ "$digit" -ge 1 ]; do
    f=0
    while [ "$f" -lt "$fps" ]; do
        # The ring's arc left of this second, clockwise from the top, as
        # short strokes of 6 degrees.
        sweep=$((360 - 360 * f / fps))
        arc=$(awk -v c="$centre" -v r="$radius" -v s="$sweep" 'BEGIN {
            pi = atan2(0, -1); x = c; y = c - r; p = ""
            for (a = 6; a <= s; a += 6) {
                t = a * pi / 180; nx = c + r * sin(t); ny = c - r * cos(t)
                p = p " line " x "," y " " nx "," ny; x = nx; y = ny
            }
            print p }')
        "$convert" -size "${size}x${size}" xc:'#050a18' \
            -fill none -stroke '#1c2a44' -strokewidth "$stroke" \
            -draw "circle $centre,$centre $centre,$((centre - radius))" \
            -stroke '#e6be28' -draw "$arc" \
            -stroke none -fill '#ffffff' -font "$font" -pointsize "$point" -gravity center -annotate +0+0 "$digit" \
            "$work/f$n.png"
        list="$list $work/f$n.png"
        n=$((n + 1))
        f=$((f + 1))
    done
    digit=$((digit - 1))
done
# shellcheck disable=SC2086 # the frame list is one word per file
"$convert" $list -depth 8 "PPM:$out"
