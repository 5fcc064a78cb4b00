#!/bin/sh
# Draws the frames of the HUD's panels for anigen with --alpha-mask: white on
# black, the grey level being the alpha of the HUD colour. One form serves
# both resolutions.
#
#   hudpanels.sh FRAMES_DIR
#
# Writes FRAMES_DIR/<name>.ppm for the squad message menu (message1 the top
# with its title bar, message2 one menu line, message3 the bottom), the target
# monitor (targetview1: frame 0 the faint background, frame 1 the frame drawn
# over the 3-D view; targetview2: the integrity bar empty and full;
# targetview3: the extra-info box), the escort list (escort1 the header,
# escort2 a row, escort3 the last row) and the target's hull and shield mini
# icon targhit1 (frames 0-3 the four quadrant segments, 4-7 the same bright).
set -eu
out=$1
convert=${CONVERT:-convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Squad message menu, 180 wide: a 12-pixel top with the title bar, 10-pixel
# lines with the side rules, a 4-pixel bottom.
"$convert" -size 180x12 xc:black +antialias -fill gray25 -stroke white \
    -draw "rectangle 0,0 179,11" -fill none -draw "line 0,11 179,11" -depth 8 "PPM:$out/message1.ppm"
"$convert" -size 180x10 xc:black +antialias -fill gray12 -stroke none -draw "rectangle 1,0 178,9" \
    -stroke white -draw "line 0,0 0,9" -draw "line 179,0 179,9" -depth 8 "PPM:$out/message2.ppm"
"$convert" -size 180x4 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 0,3" -draw "line 179,0 179,3" -draw "line 0,3 179,3" -depth 8 "PPM:$out/message3.ppm"

# Target monitor, drawn from (5, 319) at 640x480: the 3-D view lies at
# (3, 43) within it, 131 x 112; the integrity bar to its right is
# targetview2's own.
"$convert" -size 142x160 xc:black +antialias -fill gray12 -stroke none \
    -draw "rectangle 0,0 141,159" "$work/tv_0.png"
"$convert" -size 142x160 xc:black +antialias -fill none -stroke white \
    -draw "rectangle 0,0 141,159" -draw "rectangle 2,42 134,155" -draw "line 0,40 141,40" "$work/tv_1.png"
"$convert" "$work/tv_0.png" "$work/tv_1.png" -depth 8 "PPM:$out/targetview1.ppm"
"$convert" -size 5x88 xc:black +antialias -fill none -stroke white -draw "rectangle 0,0 4,87" "$work/bar_0.png"
"$convert" -size 5x88 xc:black +antialias -fill white -stroke white -draw "rectangle 0,0 4,87" "$work/bar_1.png"
"$convert" "$work/bar_0.png" "$work/bar_1.png" -depth 8 "PPM:$out/targetview2.ppm"
"$convert" -size 142x34 xc:black +antialias -fill gray12 -stroke white \
    -draw "rectangle 0,0 141,33" -depth 8 "PPM:$out/targetview3.ppm"

# Escort list, 150 wide: the header (its text is printed over it), an
# 11-pixel row and the last row with the bottom rule.
"$convert" -size 150x12 xc:black +antialias -fill gray25 -stroke white \
    -draw "rectangle 0,0 149,11" -depth 8 "PPM:$out/escort1.ppm"
"$convert" -size 150x11 xc:black +antialias -fill gray12 -stroke none -draw "rectangle 1,0 148,10" \
    -stroke white -draw "line 0,0 0,10" -draw "line 149,0 149,10" -depth 8 "PPM:$out/escort2.ppm"
"$convert" -size 150x13 xc:black +antialias -fill gray12 -stroke none -draw "rectangle 1,0 148,11" \
    -stroke white -draw "line 0,0 0,12" -draw "line 149,0 149,12" -draw "line 0,12 149,12" \
    -depth 8 "PPM:$out/escort3.ppm"

# Mini icon, 30 x 30: a ring of four arcs (front, right, rear, left), dim
# then bright; the hull number is printed in its middle.
i=0
for level in gray60 white; do
    for arc in "225,315" "315,405" "45,135" "135,225"; do
        "$convert" -size 30x30 xc:black +antialias -fill none -stroke "$level" -strokewidth 3 \
            -draw "arc 2,2 27,27 $arc" "$work/mini_$i.png"
        i=$((i + 1))
    done
done
"$convert" "$work"/mini_0.png "$work"/mini_1.png "$work"/mini_2.png "$work"/mini_3.png \
    "$work"/mini_4.png "$work"/mini_5.png "$work"/mini_6.png "$work"/mini_7.png -depth 8 "PPM:$out/targhit1.ppm"
