#!/bin/sh
# Draws the frames of the energy, weapon, reticle and wingman gauges, for
# anigen with --alpha-mask: white on black, the grey level being the alpha
# of the HUD colour.
#
#   hudgauges.sh FRAMES_DIR
#
# Writes FRAMES_DIR/<name>.ppm for energy1 (the energy bars: frame 0 the
# empty bar, 1 the filled upper bar, 2 the filled lower bar; one form for
# both resolutions), wingman1 to wingman5 (the wingman status pieces).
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

# Wingman status pieces: the left piece (its title is printed over it), a
# middle piece one column wide, the right piece, the dots (frame 0 a live
# ship, frame 1 a dead or departed one) and the fifth piece, a divider.
"$convert" -size 71x56 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 70,0" -draw "line 0,0 0,55" -draw "line 0,12 70,12" -draw "line 0,55 70,55" \
    -depth 8 "PPM:$out/wingman1.ppm"
"$convert" -size 35x56 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 34,0" -draw "line 0,12 34,12" -draw "line 0,55 34,55" -depth 8 "PPM:$out/wingman2.ppm"
"$convert" -size 6x56 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 5,0" -draw "line 5,0 5,55" -draw "line 0,55 5,55" -depth 8 "PPM:$out/wingman3.ppm"
"$convert" -size 6x6 xc:black +antialias -fill white -stroke white -draw "rectangle 1,1 4,4" "$work/dot_0.png"
"$convert" -size 6x6 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 5,5" -draw "line 0,5 5,0" "$work/dot_1.png"
"$convert" "$work/dot_0.png" "$work/dot_1.png" -depth 8 "PPM:$out/wingman4.ppm"
"$convert" -size 35x2 xc:black +antialias -fill none -stroke white -draw "line 0,0 34,0" \
    -depth 8 "PPM:$out/wingman5.ppm"
