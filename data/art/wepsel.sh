#!/bin/sh
# Draws the pictures of the weapon loadout screen that are not screen art:
#
#   wepsel.sh INTERFACE_DIR FRAMES_DIR
#
# INTERFACE_DIR gets WeaponPalette.pcx (the screen's interface palette),
# weapon_slot.pcx and 2_weapon_slot.pcx (the frame under a bank box, 60x28),
# and the overhead pictures of the Kestrel and the Heron (291x226, and
# 467x362 with the "2_" prefix). The Mallard has none: the screen draws its
# model from above.
# FRAMES_DIR gets the frames for anigen (several frames in one PPM):
#   wicon_<weapon>.ppm    six 56x24 icon frames of each weapon of our table
#                         (normal, highlighted, selected, not allowed, and
#                         two spare ones), a weapon-coloured shape with a
#                         short name on a state-coloured tile;
#   wanim_<weapon>.ppm    56 frames (160x120) of the weapon flying across a
#                         grid, for the Red Laser and the Hornet, and
#   2_wanim_<weapon>.ppm  the same at 256x192 for the 1024x768 interface.
set -eu
out=$1
frames=$2
convert=${CONVERT:-convert}
font=${DEJAVU_DIR:-/usr/share/fonts/truetype/dejavu}/DejaVuSans-Bold.ttf

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The palette: a ramp of the screen's blue-greys.
"$convert" -size 256x1 gradient:'#000000'-'#a0c0dc' +antialias -colors 64 -type Palette "PCX:$out/WeaponPalette.pcx"

# The bank box frame.
"$convert" -size 60x28 xc:'#0a1420' +antialias -stroke '#3c78b4' -fill none -draw "rectangle 0,0 59,27" \
    -draw "rectangle 1,1 58,26" -type Palette "PCX:$out/weapon_slot.pcx"
"$convert" -size 60x28 xc:'#0a1420' +antialias -stroke '#3c78b4' -fill none -draw "rectangle 0,0 59,27" \
    -draw "rectangle 1,1 58,26" -type Palette "PCX:$out/2_weapon_slot.pcx"

# wicon NAME COLOUR SHAPE LABEL: six state tiles; SHAPE is "bolt" or "missile".
wicon() {
    name=$1 colour=$2 shape=$3 label=$4
    list=""
    n=0
    for tile in '#1e4664' '#e6be28' '#c83232' '#3c3c40' '#2c8c3c' '#6c4c8c'; do
        if [ "$shape" = bolt ]; then
            draw="rectangle 4,9 22,14"
        else
            draw="polygon 3,9 18,9 23,12 18,15 3,15"
        fi
        "$convert" -size 56x24 xc:"$tile" +antialias -fill "$colour" -stroke '#ffffff' -draw "$draw" \
            -stroke none -fill '#ffffff' -font "$font" -pointsize 9 -draw "text 26,16 '$label'" \
            "$work/wicon_${name}_$n.png"
        list="$list $work/wicon_${name}_$n.png"
        n=$((n + 1))
    done
    # shellcheck disable=SC2086 # the frame list
    "$convert" $list -depth 8 "PPM:$frames/wicon_$name.ppm"
}
wicon redlaser '#ff3c28' bolt RED
wicon greenlaser '#3cff50' bolt GRN
wicon railgun '#c8dcff' bolt RAIL
wicon turretlaser '#ff7828' bolt TUR
wicon hornet '#ffb428' missile HRN
wicon lance '#78b4ff' missile LNC
wicon dart '#ff5ad2' missile DRT
wicon flare '#ffffa0' missile FLR

# wanim PREFIX NAME COLOUR W H: the weapon crossing a grid, 56 frames.
wanim() {
    prefix=$1 name=$2 colour=$3 w=$4 h=$5
    list=""
    i=0
    while [ $i -lt 56 ]; do
        x=$((w * i / 56))
        "$convert" -size "${w}x${h}" xc:'#06101a' +antialias -stroke '#1c2c44' \
            -draw "line 0,$((h / 3)) $((w - 1)),$((h / 3))" -draw "line 0,$((h * 2 / 3)) $((w - 1)),$((h * 2 / 3))" \
            -stroke '#ffffff' -fill "$colour" \
            -draw "rectangle $x,$((h / 2 - 4)) $((x + w / 6)),$((h / 2 + 4))" \
            "$work/${prefix}${name}_$i.png"
        list="$list $work/${prefix}${name}_$i.png"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    "$convert" $list -depth 8 "PPM:$frames/${prefix}wanim_$name.ppm"
}
wanim "" redlaser '#ff3c28' 160 120
wanim "2_" redlaser '#ff3c28' 256 192
wanim "" hornet '#ffb428' 160 120
wanim "2_" hornet '#ffb428' 256 192

# overhead PREFIX NAME HULL W H: the hull from above on a dark grid.
overhead() {
    prefix=$1 name=$2 hull=$3 w=$4 h=$5
    cx=$((w / 2)) cy=$((h / 2))
    len=$((h * 2 / 5)) half=$((w / 6))
    "$convert" -size "${w}x${h}" xc:'#06101a' +antialias -stroke '#1c2c44' \
        -draw "line 0,$cy $((w - 1)),$cy" -draw "line $cx,0 $cx,$((h - 1))" \
        -stroke '#ffffff' -fill "$hull" \
        -draw "polygon $cx,$((cy - len)) $((cx + half)),$((cy + len)) $cx,$((cy + len / 2)) $((cx - half)),$((cy + len))" \
        -type Palette "PCX:$out/${prefix}overhead_$name.pcx"
}
overhead "" kestrel '#46a0ff' 291 226
overhead "2_" kestrel '#46a0ff' 467 362
overhead "" heron '#ff8c28' 291 226
overhead "2_" heron '#ff8c28' 467 362
