#!/bin/sh
# Draws the create game screen's Clanfight check box: six 16 x 16 frames
# (MC_CF_000000 .. MC_CF_000005) shared by both interface resolutions:
# empty, empty held, ticked, ticked held, and the two of a disabled box.
#
#   multicreate.sh INTERFACE_DIR
set -eu
out=$1
convert=${CONVERT:-convert}

# box NAME FACE EDGE TICK ("" for none)
box() {
    name=$1 face=$2 edge=$3 tick=$4
    set -- -size 16x16 "xc:$face" +antialias -fill none -stroke "$edge" -draw "rectangle 0,0 15,15"
    if [ -n "$tick" ]; then
        set -- "$@" -stroke "$tick" -strokewidth 2 -draw "line 3,8 6,12" -draw "line 6,12 12,3"
    fi
    "$convert" "$@" +dither -colors 16 -type Palette "PCX:$out/$name.pcx"
}

box MC_CF_000000 '#1c2a44' '#8ca0c8' ''
box MC_CF_000001 '#8a6e10' '#fff0a0' ''
box MC_CF_000002 '#1c2a44' '#8ca0c8' '#e6be28'
box MC_CF_000003 '#8a6e10' '#fff0a0' '#ffffff'
box MC_CF_000004 '#2c2c34' '#5a5a64' ''
box MC_CF_000005 '#2c2c34' '#5a5a64' '#80808c'
