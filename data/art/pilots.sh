#!/bin/sh
# Draws the pilot portraits and squadron insignia offered to new pilots.
#
#   pilots.sh IMAGESDIR SQUADSDIR
#
# Writes 8-bit palette PCX files: portraits pilot01..pilot03 (160x120, a
# helmet outline with its visor on a coloured backdrop) into IMAGESDIR, and
# insignia squad01..squad03 (128x128, simple emblems) into SQUADSDIR.
set -eu
images=$1
squads=$2
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 256 -type Palette"

# portrait NAME BACKDROP HELMET VISOR
portrait() {
    # shellcheck disable=SC2086 # $pcx holds several options
    "$convert" -size 160x120 gradient:"$2"-black \
        -fill "$3" -draw "ellipse 80,70 42,48 0,360" \
        -fill "$4" -draw "roundrectangle 50,55 110,80 10,10" \
        -fill black -draw "rectangle 0,112 159,119" $pcx "PCX:$images/$1.pcx"
}
portrait pilot01 '#304070' '#c0c0c8' '#20a0e0'
portrait pilot02 '#603020' '#e0d080' '#101010'
portrait pilot03 '#205030' '#808890' '#e06020'

# insignia NAME FIELD EMBLEM DRAW
insignia() {
    # shellcheck disable=SC2086
    "$convert" -size 128x128 xc:black -fill "$2" -draw "circle 64,64 64,4" \
        -fill "$3" -draw "$4" $pcx "PCX:$squads/$1.pcx"
}
insignia squad01 '#203080' '#f0f0f0' 'polygon 64,14 80,58 124,58 88,84 102,124 64,98 26,124 40,84 4,58 48,58'
insignia squad02 '#802020' '#f0c020' 'polygon 64,10 110,100 64,80 18,100'
insignia squad03 '#206040' '#e0e0e0' 'rectangle 54,14 74,114'
