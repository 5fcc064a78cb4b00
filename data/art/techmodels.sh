#!/bin/sh
# Draws the textures of the weapons' tech models (the models the lab shows
# for a weapon class with "$Tech Model:"):
#
#   techmodels.sh MAPSDIR
#
# Writes 8-bit palette PCX files (64x64) into MAPSDIR: tech_missile (pale
# grey with an orange band across the middle and dark seams) and
# tech_missile_nose (orange with a darker tip).
set -eu
maps=$1
convert=${CONVERT:-convert}
pcx="+dither -colors 32 -type Palette"

# shellcheck disable=SC2086 # $pcx holds several options
"$convert" -size 64x64 'xc:#c8ccd0' -fill '#f07820' -draw "rectangle 0,24 63,39" \
    -stroke '#70767c' -draw "line 0,0 63,0 line 0,63 63,63 line 0,23 63,23 line 0,40 63,40" \
    $pcx "PCX:$maps/tech_missile.pcx"
# shellcheck disable=SC2086
"$convert" -size 64x64 'xc:#f07820' -fill '#a04010' -draw "rectangle 0,0 63,12" \
    $pcx "PCX:$maps/tech_missile_nose.pcx"
