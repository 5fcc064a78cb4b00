#!/bin/sh
# Draws the mission simulator's mark of a mission that ships with the game:
#
#   simroom.sh INTERFACE_DIR
#
# INTERFACE_DIR gets icon-brontell (8-bit palette PCX, 14x14): a gold
# five-pointed star on black, used at both interface resolutions.
set -eu
out=$1
convert=${CONVERT:-convert}
"$convert" -size 14x14 xc:'#000000' -fill '#f0c030' -stroke '#fff0a0' \
    -draw "polygon 7,0 9,5 14,5 10,8 12,13 7,10 2,13 4,8 0,5 5,5" \
    -colorspace sRGB -colors 16 -type Palette "$out/icon-brontell.pcx"
