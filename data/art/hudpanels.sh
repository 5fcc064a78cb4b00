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

# Squad message menu, 180 wide, one faint fill throughout: a 13-pixel top
# whose rule runs under the title (below its descenders) and stops short of
# the page-up mark's place at the right, 10-pixel lines with the side
# rules, and a 6-pixel bottom that also holds the page-down mark's
# descenders.
"$convert" -size 180x13 xc:black +antialias -fill gray12 -stroke none -draw "rectangle 1,1 178,12" \
    -stroke white -draw "line 0,0 179,0" -draw "line 0,0 0,12" -draw "line 179,0 179,12" \
    -draw "line 0,12 106,12" -depth 8 "PPM:$out/message1.ppm"
"$convert" -size 180x10 xc:black +antialias -fill gray12 -stroke none -draw "rectangle 1,0 178,9" \
    -stroke white -draw "line 0,0 0,9" -draw "line 179,0 179,9" -depth 8 "PPM:$out/message2.ppm"
"$convert" -size 180x6 xc:black +antialias -fill gray12 -stroke none -draw "rectangle 1,0 178,4" \
    -stroke white -draw "line 0,0 0,5" -draw "line 179,0 179,5" -draw "line 0,5 179,5" -depth 8 "PPM:$out/message3.ppm"

# Target monitor, drawn from (5, 315) at 640x480 and (5, 586) at 1024x768:
# the four text lines (name, class, distance and speed, cargo) fill its
# upper rows 2 to 44, the 3-D view (131 x 112) starts below them at row 43
# or 47 and ends by row 158, and the hull percentage, the status and the
# integrity bar (targetview2's own) lie in the view's upper right, the bar
# against the right edge so that the target's shield icon fits between the
# monitor and the radar at 640x480. No rule crosses the texts: the frame is
# the outline.
"$convert" -size 139x162 xc:black +antialias -fill gray12 -stroke none \
    -draw "rectangle 0,0 138,161" "$work/tv_0.png"
"$convert" -size 139x162 xc:black +antialias -fill none -stroke white \
    -draw "rectangle 0,0 138,161" "$work/tv_1.png"
"$convert" "$work/tv_0.png" "$work/tv_1.png" -depth 8 "PPM:$out/targetview1.ppm"
"$convert" -size 5x88 xc:black +antialias -fill none -stroke white -draw "rectangle 0,0 4,87" "$work/bar_0.png"
"$convert" -size 5x88 xc:black +antialias -fill white -stroke white -draw "rectangle 0,0 4,87" "$work/bar_1.png"
"$convert" "$work/bar_0.png" "$work/bar_1.png" -depth 8 "PPM:$out/targetview2.ppm"
# The extra-info box above it (orders, time, docking: three lines).
"$convert" -size 139x32 xc:black +antialias -fill gray12 -stroke white \
    -draw "rectangle 0,0 138,31" -depth 8 "PPM:$out/targetview3.ppm"

# Escort list, 150 wide, one faint fill throughout: the header (its text is
# printed over it; its rule starts right of the text, the first row
# following straight under the text's descenders), an 11-pixel row and the
# last row with the bottom rule.
"$convert" -size 150x13 xc:black +antialias -fill gray12 -stroke none -draw "rectangle 1,1 148,12" \
    -stroke white -draw "line 0,0 149,0" -draw "line 0,0 0,12" -draw "line 149,0 149,12" \
    -draw "line 60,12 149,12" -draw "line 60,9 60,12" -depth 8 "PPM:$out/escort1.ppm"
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
        "$convert" -size 30x30 xc:black +antialias -fill none -stroke "$level" -strokewidth 2 \
            -draw "arc 1,1 28,28 $arc" "$work/mini_$i.png"
        i=$((i + 1))
    done
done
"$convert" "$work"/mini_0.png "$work"/mini_1.png "$work"/mini_2.png "$work"/mini_3.png \
    "$work"/mini_4.png "$work"/mini_5.png "$work"/mini_6.png "$work"/mini_7.png -depth 8 "PPM:$out/targhit1.ppm"
