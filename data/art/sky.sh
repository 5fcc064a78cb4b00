#!/bin/sh
# Draws the sky of the bundled data: background bitmaps, two suns with their
# glows, the lens-flare textures, the subspace tunnel's texture and glow, and
# the frames of the motion-dust animations.
#
#   sky.sh MAPSDIR EFFECTSDIR FRAMESDIR
#
# Writes 8-bit palette PCX files into MAPSDIR: bg_nebula01, bg_galaxy01
# (opaque, 256x256), bg_planet01 (256x256, pure green around it is transparent), sun_white, sun_amber,
# sunglow_white, sunglow_amber, flare_ring, flare_spot (64x64, black
# surroundings, which the engine adds to the sky), subspace_tunnel (128x128);
# into EFFECTSDIR: SunGlow01 (64x64); into FRAMESDIR the dust frames for
# anigen: debris01..debris04.ppm and Neb01-64.ppm, four frames each.
set -eu
maps=$1
effects=$2
frames=$3
convert=${CONVERT:-convert}
# Gray pictures would be written as 24-bit files: every one is tinted a
# little and kept in sRGB so that it comes out as an 8-bit palette.
pcx="-colorspace sRGB -colors 256 -type Palette"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A soft violet and teal cloud over black.
# shellcheck disable=SC2086 # $pcx holds several options
"$convert" -size 256x256 xc:black -seed 31 +noise Random -blur 0x18 -colorspace Gray -auto-level \
    \( -size 256x256 radial-gradient:white-black \) -compose Multiply -composite \
    \( -size 256x256 gradient:'#6a2c9a'-'#1c7a86' \) -compose Multiply -composite \
    $pcx "PCX:$maps/bg_nebula01.pcx"

# A spiral smudge: a bright core with two faint arms.
# shellcheck disable=SC2086
"$convert" -size 256x256 xc:black -fill '#fff2d8' -draw "circle 128,128 128,136" \
    -fill none -stroke '#a0b4ff' -strokewidth 10 -draw "arc 58,78 198,178 200,380" \
    -draw "arc 58,78 198,178 20,200" -blur 0x9 -swirl 160 $pcx "PCX:$maps/bg_galaxy01.pcx"

# A ringless planet: a lit disc on a transparent sky.
# shellcheck disable=SC2086
"$convert" -size 256x256 xc:none -fill '#2f6fb0' -draw "circle 128,128 128,28" \
    \( -size 256x256 xc:none -fill '#b9e2ff' -draw "circle 100,100 100,40" -blur 0x30 \) \
    -compose Atop -composite -background '#00ff00' -flatten $pcx "PCX:$maps/bg_planet01.pcx"

# Suns: a hot core fading out; glows: wide soft halos.
sun() {
    # shellcheck disable=SC2086
    "$convert" -size 64x64 radial-gradient:"$2"-black -sigmoidal-contrast 6x60% $pcx "PCX:$maps/$1.pcx"
}
glow() {
    # shellcheck disable=SC2086
    "$convert" -size 64x64 radial-gradient:"$2"-black -evaluate Pow 2 $pcx "PCX:$3/$1.pcx"
}
sun sun_white '#fffcf4'
sun sun_amber '#ffc060'
glow sunglow_white '#d8e8ff' "$maps"
glow sunglow_amber '#ff9a40' "$maps"
glow SunGlow01 '#8fd0ff' "$effects"

# Flare textures: a thin ring and a soft spot.
# shellcheck disable=SC2086
"$convert" -size 64x64 xc:black -fill none -stroke '#6080a0' -strokewidth 3 -draw "circle 32,32 32,8" \
    -blur 0x2 $pcx "PCX:$maps/flare_ring.pcx"
# shellcheck disable=SC2086
"$convert" -size 64x64 radial-gradient:'#70a070'-black $pcx "PCX:$maps/flare_spot.pcx"

# The tunnel's wall: streaks along its length.
# shellcheck disable=SC2086
"$convert" -size 128x128 xc:black -seed 7 +noise Random -colorspace Gray -blur 0x1 -motion-blur 0x40+90 \
    -auto-level \( -size 128x128 xc:'#4080ff' \) -compose Multiply -composite $pcx \
    "PCX:$maps/subspace_tunnel.pcx"

# Dust: small specks that pulse over four frames; the nebula dust is a larger
# soft puff. Frames are written as one PPM file each, as anigen reads them.
dust() {
    name=$1
    size=$2
    colour=$3
    i=0
    for r in $4; do
        "$convert" -size "${size}x${size}" xc:black -fill "$colour" \
            -draw "circle $((size / 2)),$((size / 2)) $((size / 2)),$((size / 2 - r))" -blur 0x1 \
            "$work/${name}_$i.ppm"
        i=$((i + 1))
    done
    cat "$work/${name}_0.ppm" "$work/${name}_1.ppm" "$work/${name}_2.ppm" "$work/${name}_3.ppm" >"$frames/$name.ppm"
}
dust debris01 16 '#c8c8c8' "2 3 4 3"
dust debris02 16 '#b0b8c8' "3 4 3 2"
dust debris03 16 '#d0c8b8' "1 2 3 2"
dust debris04 16 '#a8a8a8' "4 3 2 3"
dust Neb01-64 64 '#8090a0' "10 14 18 14"
