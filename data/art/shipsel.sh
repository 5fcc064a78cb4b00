#!/bin/sh
# Draws the pictures of the ship selection screen that are not screen art:
#
#   shipsel.sh INTERFACE_DIR FRAMES_DIR
#
# INTERFACE_DIR gets ShipPalette.pcx, the screen's interface palette (an
# 8-bit palette PCX whose colours are the palette).
# FRAMES_DIR gets the frames for anigen (several frames in one PPM):
#   iconwing01.ppm        two 32x28 wing-slot frames: "no ship" (a dim
#                         cross) and "empty slot" (an open frame);
#   icon<class>.ppm       six 32x28 icon frames of each player class
#                         (normal, highlighted, selected, the player's own,
#                         disabled, disabled but the player's own), a
#                         class-coloured hull on a state-coloured tile;
#   ssel_<class>.ppm      56 frames (240x150) of the class's hull turning
#                         over a grid, for the selection animation, and
#   2_ssel_<class>.ppm    the same at 384x240 for the 1024x768 interface.
# The Mallard has icons but no selection animation: the screen turns its
# model instead.
set -eu
out=$1
frames=$2
convert=${CONVERT:-convert}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The palette: a ramp of the screen's blue-greys and the icon colours.
"$convert" -size 256x1 gradient:'#000000'-'#9cc8e6' +antialias -colors 64 -type Palette "PCX:$out/ShipPalette.pcx"

# Wing slot frames.
"$convert" -size 32x28 xc:'#000000' +antialias -stroke '#3c3c46' -strokewidth 2 \
    -draw "line 8,6 23,21" -draw "line 23,6 8,21" "$work/wing0.png"
"$convert" -size 32x28 xc:'#000000' +antialias -stroke '#5a78a0' -fill none \
    -draw "rectangle 2,2 29,25" "$work/wing1.png"
"$convert" "$work/wing0.png" "$work/wing1.png" -depth 8 "PPM:$frames/iconwing01.ppm"

# icon CLASS HULL: six state tiles with the class's hull seen from above.
icon() {
    class=$1 hull=$2
    list=""
    n=0
    for tile in '#143c50' '#e6be28' '#c83232' '#2c8c3c' '#46464c' '#6c4c8c'; do
        "$convert" -size 32x28 xc:"$tile" +antialias -fill "$hull" -stroke '#ffffff' \
            -draw "polygon 16,3 27,23 16,18 5,23" "$work/icon_${class}_$n.png"
        list="$list $work/icon_${class}_$n.png"
        n=$((n + 1))
    done
    # shellcheck disable=SC2086 # the frame list
    "$convert" $list -depth 8 "PPM:$frames/icon$class.ppm"
}
icon kestrel '#46a0ff'
icon heron '#ff8c28'
icon mallard '#a0e650'

# ssel PREFIX CLASS HULL W H: the hull turning (its width swings) over a
# grid, 56 frames.
ssel() {
    prefix=$1 class=$2 hull=$3 w=$4 h=$5
    cx=$((w / 2)) cy=$((h / 2))
    len=$((h * 2 / 5))
    list=""
    i=0
    while [ $i -lt 56 ]; do
        # The half-width follows a triangle wave of period 28 frames.
        phase=$((i % 28))
        if [ $phase -gt 14 ]; then
            phase=$((28 - phase))
        fi
        half=$((2 + (w / 5) * phase / 14))
        "$convert" -size "${w}x${h}" xc:'#06101a' +antialias -stroke '#1c2c44' \
            -draw "line 0,$((h / 4)) $((w - 1)),$((h / 4))" -draw "line 0,$((h * 3 / 4)) $((w - 1)),$((h * 3 / 4))" \
            -draw "line $((w / 4)),0 $((w / 4)),$((h - 1))" -draw "line $((w * 3 / 4)),0 $((w * 3 / 4)),$((h - 1))" \
            -stroke '#ffffff' -fill "$hull" \
            -draw "polygon $cx,$((cy - len)) $((cx + half)),$((cy + len)) $cx,$((cy + len / 2)) $((cx - half)),$((cy + len))" \
            "$work/${prefix}${class}_$i.png"
        list="$list $work/${prefix}${class}_$i.png"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    "$convert" $list -depth 8 "PPM:$frames/${prefix}ssel_$class.ppm"
}
ssel "" kestrel '#46a0ff' 240 150
ssel "2_" kestrel '#46a0ff' 384 240
ssel "" heron '#ff8c28' 240 150
ssel "2_" heron '#ff8c28' 384 240
