#!/bin/sh
# Draws the ship effect art of the bundled data: per species the thruster
# flames (normal and afterburner), the thruster glows and the texture of hull
# debris; the shield-hit flash shared by all species; and the cloak texture,
# which the ship code loads by its fixed name "cloakmap".
#
#   shipfx.sh MAPSDIR FRAMESDIR
#
# Writes 8-bit palette PCX files into MAPSDIR: thrustglow_<species> and
# thrustglow_<species>_ab (64x64), hullchips_<species> (64x64), cloakmap
# (128x128); into FRAMESDIR the frames for anigen: thrust_<species>.ppm and
# thrust_<species>_ab.ppm (32x64, four frames each) and shieldhit.ppm (64x64,
# six frames). The species are holmar, olmaran and kethra.
set -eu
maps=$1
frames=$2
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 256 -type Palette"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A flame: a bright core at the nozzle (top) that narrows and fades along the
# plume; four frames of slightly different length make it flicker.
flame() {
    name=$1
    colour=$2
    core=$3
    i=0
    for length in 52 58 48 55; do
        "$convert" -size 32x64 xc:black -fill "$colour" \
            -draw "ellipse 16,4 10,$length 0,180" -blur 0x3 \
            -fill "$core" -draw "ellipse 16,4 4,$((length / 3)) 0,180" -blur 0x2 \
            "$work/${name}_$i.ppm"
        i=$((i + 1))
    done
    cat "$work/${name}_0.ppm" "$work/${name}_1.ppm" "$work/${name}_2.ppm" "$work/${name}_3.ppm" \
        >"$frames/$name.ppm"
}

# A glow: a round halo, brighter and wider with the afterburner.
glow() {
    # shellcheck disable=SC2086 # $pcx holds several options
    "$convert" -size 64x64 radial-gradient:"$2"-black -evaluate Pow "$3" $pcx "PCX:$maps/$1.pcx"
}

# Hull chips: blotchy plating in the species' tint.
chips() {
    # shellcheck disable=SC2086
    "$convert" -size 64x64 xc:gray50 -seed "$3" +noise Random -blur 0x2 -colorspace Gray -auto-level -colorspace sRGB \
        \( -size 64x64 xc:"$2" \) -compose Multiply -composite $pcx "PCX:$maps/$1.pcx"
}

flame thrust_holmar '#3c78ff' '#e8f0ff'
flame thrust_holmar_ab '#6aa0ff' '#ffffff'
flame thrust_olmaran '#30c860' '#e0ffe8'
flame thrust_olmaran_ab '#60f090' '#ffffff'
flame thrust_kethra '#ff6a20' '#fff0d0'
flame thrust_kethra_ab '#ff9a40' '#ffffff'

glow thrustglow_holmar '#6090ff' 2
glow thrustglow_holmar_ab '#a0c0ff' 1.5
glow thrustglow_olmaran '#50e080' 2
glow thrustglow_olmaran_ab '#90ffb0' 1.5
glow thrustglow_kethra '#ff8040' 2
glow thrustglow_kethra_ab '#ffb070' 1.5

chips hullchips_holmar '#a8b4c8' 11
chips hullchips_olmaran '#a8c8b0' 12
chips hullchips_kethra '#c8a898' 13

# The shield flash: a ring that widens and fades.
i=0
for step in "10 #c0e0ff" "16 #90c0ff" "22 #6090e0" "26 #4070c0" "29 #2850a0" "31 #183070"; do
    r=${step%% *}
    colour=${step#* }
    "$convert" -size 64x64 xc:black -fill none -stroke "$colour" -strokewidth 4 \
        -draw "circle 32,32 32,$((32 - r))" -blur 0x2 "$work/shieldhit_$i.ppm"
    i=$((i + 1))
done
cat "$work/shieldhit_0.ppm" "$work/shieldhit_1.ppm" "$work/shieldhit_2.ppm" "$work/shieldhit_3.ppm" \
    "$work/shieldhit_4.ppm" "$work/shieldhit_5.ppm" >"$frames/shieldhit.ppm"

# The cloak texture: a shimmering blue-grey ripple pattern.
# shellcheck disable=SC2086
"$convert" -size 128x128 xc:gray50 -seed 77 +noise Random -blur 0x6 -colorspace Gray -auto-level -colorspace sRGB \
    -function Sinusoid 3,0 -colorspace sRGB \( -size 128x128 xc:'#8cb4d8' \) -compose Multiply -composite \
    $pcx "PCX:$maps/cloakmap.pcx"
