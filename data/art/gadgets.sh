#!/bin/sh
# Draws the dialog toolkit's shared gadget art: the slider thumb in its
# three states (normal, pointer over it, moving) at both interface
# resolutions, and the input box's cursor frames for anigen.
#
#   gadgets.sh INTERFACE_DIR FRAMES_DIR
#
# Writes INTERFACE_DIR/slider0000.pcx .. slider0002.pcx (15 x 20) and
# 2_slider0000.pcx .. 2_slider0002.pcx (30 x 32), and FRAMES_DIR/cursor1.ppm,
# six 2 x 12 frames of a text cursor that fades out and back (pure green is
# the animations' transparent colour; none is used here).
set -eu
out=$1
frames=$2
convert=${CONVERT:-convert}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One thumb: a bevelled block with three grip lines across its middle.
# thumb NAME WIDTH HEIGHT FACE LIGHT DARK
thumb() {
    name=$1 w=$2 h=$3 face=$4 light=$5 dark=$6
    mid=$((h / 2))
    "$convert" -size "${w}x${h}" "xc:$face" +antialias \
        -fill none -stroke "$light" -draw "line 0,0 $((w - 1)),0" -draw "line 0,0 0,$((h - 1))" \
        -stroke "$dark" -draw "line 1,$((h - 1)) $((w - 1)),$((h - 1))" -draw "line $((w - 1)),1 $((w - 1)),$((h - 1))" \
        -stroke "$dark" -draw "line 3,$((mid - 3)) $((w - 4)),$((mid - 3))" \
        -draw "line 3,$mid $((w - 4)),$mid" -draw "line 3,$((mid + 3)) $((w - 4)),$((mid + 3))" \
        +dither -colors 16 -type Palette "PCX:$out/$name.pcx"
}

# Normal, pointer over it, moving: the colours tests look for.
for form in "slider;15;20" "2_slider;30;32"; do
    base=${form%%;*}
    rest=${form#*;}
    w=${rest%%;*}
    h=${rest#*;}
    thumb "${base}0000" "$w" "$h" '#5a7896' '#a0bcd8' '#28384a'
    thumb "${base}0001" "$w" "$h" '#e0b43c' '#fff0b0' '#6a5010'
    thumb "${base}0002" "$w" "$h" '#d25a3c' '#ffb4a0' '#5a1a10'
done

# The cursor: bright, fading over five frames, then back.
list=""
i=0
for shade in '#f0f0f0' '#d0d0d0' '#a8a8a8' '#808080' '#a8a8a8' '#d0d0d0'; do
    "$convert" -size 2x12 "xc:$shade" "$work/cursor_$i.png"
    list="$list $work/cursor_$i.png"
    i=$((i + 1))
done
# shellcheck disable=SC2086
"$convert" $list -depth 8 "PPM:$frames/cursor1.ppm"
