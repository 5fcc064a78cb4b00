#!/bin/sh
# Draws the frames of the loading-screen progress bar, for anigen: the bar
# fills from left to right, one step a frame, a bright edge leading.
#
#   loadbar.sh OUTFILE WIDTH HEIGHT FRAMES
#
# Writes OUTFILE, a PPM file of FRAMES frames of WIDTH x HEIGHT. The first
# frame is the empty track, the last the full bar. The track's colour matches
# the frame drawn around it on the loading background.
set -eu
out=$1
width=$2
height=$3
frames=$4
convert=${CONVERT:-convert}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The full bar once: a blue-to-cyan gradient with a lighter upper half.
"$convert" -size "${width}x${height}" gradient:'#2a6fd6'-'#0f3a80' \
    \( -size "${height}x${width}" gradient:'#3a8ee8'-'#5fe0ff' -rotate -90 \) \
    -compose Screen -composite "$work/full.png"

list=""
i=0
while [ "$i" -lt "$frames" ]; do
    filled=$(( width * i / (frames - 1) ))
    if [ "$filled" -gt 0 ]; then
        edge=$(( filled - 1 ))
        "$convert" -size "${width}x${height}" xc:'#050a18' \
            \( "$work/full.png" -crop "${filled}x${height}+0+0" +repage \) -compose Over -composite \
            -fill '#e8fbff' -draw "line $edge,0 $edge,$((height - 1))" \
            "$work/f$i.png"
    else
        "$convert" -size "${width}x${height}" xc:'#050a18' "$work/f$i.png"
    fi
    list="$list $work/f$i.png"
    i=$((i + 1))
done
# shellcheck disable=SC2086 # the frame list is one word per file
"$convert" $list -depth 8 "PPM:$out"
