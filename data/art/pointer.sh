#!/bin/sh
# Draws the frames of the two mouse pointers, for anigen: "cursor", the
# ordinary arrow whose fill glints softly, and "cursorweb", the arrow over
# something that can be clicked, in amber, with a pulsing ring beside it.
#
#   pointer.sh OUTDIR
#
# Writes OUTDIR/cursor.ppm and OUTDIR/cursorweb.ppm, each eight 24x24 frames
# in one file. Pure green is the transparent colour of the animations; the
# arrows are drawn without anti-aliasing so no pixel blends with it.
set -eu
out=$1
convert=${CONVERT:-convert}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arrow="polygon 1,1 1,18 5,14 9,22 12,21 8,13 14,13"
# Fill brightness over the eight frames: up and back down.
fills="#b4d4f4 #c4def8 #d4e8fb #e4f1fd #f4faff #e4f1fd #d4e8fb #c4def8"
rings="1 2 3 4 4 3 2 1"

i=0
for fill in $fills; do
    "$convert" -size 24x24 xc:'#00ff00' +antialias \
        -fill "$fill" -stroke '#0a1a33' -strokewidth 1 -draw "$arrow" \
        "$work/cursor_$i.png"
    i=$((i + 1))
done

i=0
for r in $rings; do
    "$convert" -size 24x24 xc:'#00ff00' +antialias \
        -fill none -stroke '#f0a93c' -strokewidth 1 -draw "circle 18,6 $((18 + r)),6" \
        -fill '#f6c46e' -stroke '#3a2000' -draw "$arrow" \
        "$work/cursorweb_$i.png"
    i=$((i + 1))
done

for name in cursor cursorweb; do
    "$convert" "$work/${name}_0.png" "$work/${name}_1.png" "$work/${name}_2.png" "$work/${name}_3.png" \
        "$work/${name}_4.png" "$work/${name}_5.png" "$work/${name}_6.png" "$work/${name}_7.png" \
        -depth 8 "PPM:$out/$name.ppm"
done
