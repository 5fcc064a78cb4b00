#!/bin/sh
# The pictures every multiplayer screen shares.
#
#   multicommon.sh INTERFACE_DIR
#
# INTERFACE_DIR gets (8-bit palette PCX, used at both interface resolutions):
#   DotRed, DotGreen             the voice icon's dots (8x8): refused, recording;
#   OvalGreen, OvalGreen01       team 0's mark and its captain's (11x7);
#   OvalRed, OvalRed01           team 1's mark and its captain's (11x7);
#   mp_coop, mp_teams, mp_furball  the game-type marks (16x12): two arrows
#                                side by side, two facing, a ring of four;
#   icon-valid                   the tracker's validity tick (10x10);
#   InterfacePalette             the screens' interface palette.
set -eu
out=$1
convert=${CONVERT:-convert}

dot() {
    "$convert" -size 8x8 xc:black -fill "$2" -stroke "$3" -draw "circle 3.5,3.5 3.5,0.5" \
        -type Palette -colors 8 "PCX:$out/$1.pcx"
}
dot DotRed '#c80000' '#ff6060'
dot DotGreen '#00b400' '#80ff80'

"$convert" -size 11x7 xc:black -fill '#007800' -stroke '#32be32' -draw "ellipse 5,3 5,3 0,360" \
    -type Palette -colors 8 "PCX:$out/OvalGreen.pcx"
"$convert" -size 11x7 xc:black -fill '#007800' -stroke '#32be32' -draw "ellipse 5,3 5,3 0,360" \
    -fill '#beffbe' -stroke none -draw "ellipse 5,3 2,1 0,360" -type Palette -colors 8 "PCX:$out/OvalGreen01.pcx"
"$convert" -size 11x7 xc:black -fill '#7e0606' -stroke '#c80000' -draw "ellipse 5,3 5,3 0,360" \
    -type Palette -colors 8 "PCX:$out/OvalRed.pcx"
"$convert" -size 11x7 xc:black -fill '#7e0606' -stroke '#c80000' -draw "ellipse 5,3 5,3 0,360" \
    -fill '#ffc0c0' -stroke none -draw "ellipse 5,3 2,1 0,360" -type Palette -colors 8 "PCX:$out/OvalRed01.pcx"

"$convert" -size 16x12 xc:black +antialias -fill '#b9b9ff' -stroke none \
    -draw "polygon 1,11 4,1 7,11" -draw "polygon 8,11 11,1 14,11" \
    -type Palette -colors 8 "PCX:$out/mp_coop.pcx"
"$convert" -size 16x12 xc:black +antialias -stroke none \
    -fill '#32be32' -draw "polygon 0,1 7,6 0,11" -fill '#c80000' -draw "polygon 15,1 8,6 15,11" \
    -type Palette -colors 8 "PCX:$out/mp_teams.pcx"
"$convert" -size 16x12 xc:black +antialias -fill '#f0c030' -stroke none \
    -draw "polygon 8,0 10,3 6,3" -draw "polygon 8,11 6,8 10,8" \
    -draw "polygon 2,6 5,4 5,8" -draw "polygon 14,6 11,4 11,8" \
    -type Palette -colors 8 "PCX:$out/mp_furball.pcx"
"$convert" -size 10x10 xc:black +antialias -fill none -stroke '#32be32' -strokewidth 2 \
    -draw "polyline 1,5 4,8 9,1" -type Palette -colors 8 "PCX:$out/icon-valid.pcx"

"$convert" -size 256x1 gradient:'#000000'-'#c8c8c8' +antialias -colors 64 -type Palette \
    "PCX:$out/InterfacePalette.pcx"
