#!/bin/sh
# Draws the radar background for anigen with --alpha-mask: white strokes on
# black, the grey level being the alpha with which the HUD colour is laid
# over the scene. Two frames per resolution; the radar draws the second
# (the first is a fainter copy).
#
#   radar.sh FRAMES_DIR
#
# Writes FRAMES_DIR/radar1.ppm (640x480: 132 x 104, radar centre at 65,53
# with half sizes 60 x 50) and FRAMES_DIR/2_radar1.ppm (1024x768: 212 x 168,
# centre at 104,85, half sizes 96 x 80). The box at the lower right holds the
# range text.
set -eu
out=$1
convert=${CONVERT:-convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# radar NAME W H CX CY RX RY BX BY: the two frames of one resolution, the
# range-text box from BX,BY to the lower right corner.
radar() {
    name=$1 w=$2 h=$3 cx=$4 cy=$5 rx=$6 ry=$7 bx=$8 by=$9
    for level in 2 1; do
        if [ "$level" = 2 ]; then grey=gray50; else grey=white; fi
        "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke "$grey" \
            -draw "ellipse $cx,$cy $rx,$ry 0,360" \
            -draw "ellipse $cx,$cy $((rx / 2)),$((ry / 2)) 0,360" \
            -draw "line $((cx - rx)),$cy $((cx - 4)),$cy" -draw "line $((cx + 4)),$cy $((cx + rx)),$cy" \
            -draw "line $cx,$((cy - ry)) $cx,$((cy - 4))" -draw "line $cx,$((cy + 4)) $cx,$((cy + ry))" \
            -draw "rectangle $bx,$by $((w - 1)),$((h - 1))" \
            "$work/$name$level.png"
    done
    "$convert" "$work/${name}2.png" "$work/${name}1.png" -depth 8 "PPM:$out/$name.ppm"
}

radar radar1 132 104 65 53 60 50 104 90
radar 2_radar1 212 168 104 85 96 80 178 147
