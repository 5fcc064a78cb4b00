#!/bin/sh
# Draws the hull textures of the bundled ship models: plating in each
# maker's colours with panel seams, and dark metal for turrets and engines.
# The model renderer draws only textured faces through the graphics card, so
# every face of our ship models names one of these.
#
#   hulls.sh MAPSDIR
#
# Writes 8-bit palette PCX files (128x128) into MAPSDIR: hull_holmar,
# hull_kethra, hull_bomber, hull_support, hull_capital, hull_cargo and
# hull_dark.
set -eu
maps=$1
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 256 -type Palette"

# Plating: a tint over faint grain, with darker seams every `step` pixels
# and a lighter edge along each panel.
plating() {
    name=$1
    tint=$2
    step=$3
    seed=$4
    seams=""
    at=0
    while [ "$at" -lt 128 ]; do
        seams="$seams line $at,0 $at,127 line 0,$at 127,$at"
        at=$((at + step))
    done
    # shellcheck disable=SC2086 # $pcx holds several options
    "$convert" -size 128x128 xc:gray70 -seed "$seed" +noise Gaussian -blur 0x1 -colorspace Gray \
        -level 35%,100% -colorspace sRGB \( -size 128x128 xc:"$tint" \) -compose Multiply -composite \
        -stroke '#202428' -strokewidth 1 -draw "$seams" $pcx "PCX:$maps/$name.pcx"
}

plating hull_holmar '#9fb0c8' 32 21
plating hull_kethra '#c07a64' 32 22
plating hull_bomber '#a4ac8c' 32 23
plating hull_support '#d0b870' 32 24
plating hull_capital '#a8adb8' 16 25
plating hull_cargo '#d89048' 64 26
plating hull_dark '#5a5e66' 16 27
