#!/bin/sh
# Draws the frames of the energy, weapon, reticle and wingman gauges, for
# anigen with --alpha-mask: white on black, the grey level being the alpha
# of the HUD colour.
#
#   hudgauges.sh FRAMES_DIR
#
# Writes FRAMES_DIR/<name>.ppm for energy1 (the energy bars: frame 0 the
# empty bar, 1 the filled upper bar, 2 the filled lower bar; one form for
# both resolutions).
set -eu
out=$1
convert=${CONVERT:-convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Energy bars, 12 x 41: an outline, then two solid bars with a notch so the
# upper and lower differ.
"$convert" -size 12x41 xc:black +antialias -fill none -stroke white \
    -draw "rectangle 0,0 11,40" "$work/energy_0.png"
"$convert" -size 12x41 xc:black +antialias -fill white -stroke white \
    -draw "rectangle 1,0 10,40" -stroke black -draw "line 1,0 10,0" "$work/energy_1.png"
"$convert" -size 12x41 xc:black +antialias -fill white -stroke white \
    -draw "rectangle 1,0 10,40" -stroke black -draw "line 1,40 10,40" "$work/energy_2.png"
"$convert" "$work/energy_0.png" "$work/energy_1.png" "$work/energy_2.png" -depth 8 "PPM:$out/energy1.ppm"
