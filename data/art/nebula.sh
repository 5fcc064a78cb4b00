#!/bin/sh
# Draws the full nebula's art: the nebula texture, the cloud poofs and the
# lightning bolts' textures.
#
#   nebula.sh MAPSDIR
#
# Writes 8-bit palette PCX files into MAPSDIR:
# - neb_cloud01 (256x256): clouds in exactly four blues, #182a5c, #243c78,
#   #30509a and #3c64b4, so that the fog colour averaged over the palette's
#   non-black entries is 42, 70, 136;
# - poof01 .. poof04 (128x128): soft translucent clouds over black, which the
#   engine adds to the scene, in dim blues so that many of them over the fog
#   still leave a view to fly by;
# - bolt_core (32x32): a bright band across the middle of the picture; bolt_glow
#   (32x32): a soft halo band.
set -eu
maps=$1
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 256 -type Palette"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The four-colour palette the nebula texture is mapped onto.
"$convert" -size 1x1 xc:'#182a5c' xc:'#243c78' xc:'#30509a' xc:'#3c64b4' +append "$work/palette.png"
"$convert" -size 256x256 xc:black -seed 57 +noise Random -blur 0x20 -colorspace Gray -auto-level \
    \( -size 256x1 gradient:'#182a5c'-'#3c64b4' -rotate 90 \) -clut \
    +dither -remap "$work/palette.png" -type Palette "PCX:$maps/neb_cloud01.pcx"

# Poofs: noise clouds cut by a soft round mask, each with its own seed and tint.
poof() {
    # shellcheck disable=SC2086 # $pcx holds several options
    "$convert" -size 128x128 xc:black -seed "$2" +noise Random -blur 0x10 -colorspace Gray -auto-level \
        \( -size 128x128 radial-gradient:white-black -evaluate Pow 1.5 \) -compose Multiply -composite -auto-level \
        \( -size 128x128 xc:"$3" \) -compose Multiply -composite $pcx "PCX:$maps/$1.pcx"
}
poof poof01 11 '#5a6a98'
poof poof02 23 '#52648e'
poof poof03 37 '#625e9a'
poof poof04 41 '#4c6086'

# Bolts: the core is nearly white, the glow a wide pale violet band.
# shellcheck disable=SC2086
"$convert" -size 32x32 xc:black -fill '#f0f4ff' -draw "rectangle 0,12 31,19" -blur 0x2 $pcx "PCX:$maps/bolt_core.pcx"
# shellcheck disable=SC2086
"$convert" -size 32x32 gradient:black-'#9080ff' \( -size 32x32 gradient:'#9080ff'-black \) -compose Multiply \
    -composite -auto-level $pcx "PCX:$maps/bolt_glow.pcx"
