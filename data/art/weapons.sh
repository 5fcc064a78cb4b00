#!/bin/sh
# Draws the weapon art of the bundled data: laser bolts, a laser glow, and the
# frames of the impact explosion (two detail levels) and the muzzle flash.
#
#   weapons.sh MAPSDIR FRAMESDIR
#
# Writes 8-bit palette PCX files into MAPSDIR: laser_red, laser_green (64x16
# bolts), laserglow_red (32x32); into FRAMESDIR the frames for anigen:
# expl_small.ppm (64x64), expl_small_1.ppm (32x32), five frames each,
# mflash_blob.ppm (32x32, three frames), shockwave01.ppm (64x64, eight
# frames) and flk2.ppm (32x32, five frames: the flak burst); into MAPSDIR
# also the beam's two sections (64x32: across the strip a bright band that
# fades to its edges, the same all along it) and its muzzle glow (64x64).
set -eu
maps=$1
frames=$2
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 256 -type Palette"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A bolt: a bright core fading out along its length and to its edges.
bolt() {
    # shellcheck disable=SC2086 # $pcx holds several options
    "$convert" -size 64x16 xc:black -fill "$2" -draw "roundrectangle 4,5 59,10 4,3" -blur 0x2 \
        -fill white -draw "line 10,8 53,8" -blur 0x1 $pcx "PCX:$maps/$1.pcx"
}
bolt laser_red '#ff3020'
bolt laser_green '#30ff40'

# shellcheck disable=SC2086
"$convert" -size 32x32 radial-gradient:'#ff6040'-black $pcx "PCX:$maps/laserglow_red.pcx"

# A fireball that swells and fades: radius and colour per frame.
burst() {
    name=$1
    size=$2
    i=0
    for step in "2 #fff4c0" "4 #ffd070" "6 #ff9030" "7 #c05020" "8 #602010"; do
        r=$(( ${step%% *} * size / 16 ))
        colour=${step#* }
        "$convert" -size "${size}x${size}" xc:black -fill "$colour" \
            -draw "circle $((size / 2)),$((size / 2)) $((size / 2)),$((size / 2 - r))" -blur 0x2 \
            "$work/${name}_$i.ppm"
        i=$((i + 1))
    done
    cat "$work/${name}_0.ppm" "$work/${name}_1.ppm" "$work/${name}_2.ppm" "$work/${name}_3.ppm" \
        "$work/${name}_4.ppm" >"$frames/$name.ppm"
}
burst expl_small 64
burst expl_small_1 32

# The muzzle flash: a short star that shrinks.
i=0
for r in 12 8 4; do
    "$convert" -size 32x32 xc:black -fill '#fff0b0' -draw "circle 16,16 16,$((16 - r))" -blur 0x3 \
        "$work/mflash_$i.ppm"
    i=$((i + 1))
done
cat "$work/mflash_0.ppm" "$work/mflash_1.ppm" "$work/mflash_2.ppm" >"$frames/mflash_blob.ppm"

# The default shockwave: a ring that widens and fades out.
: >"$frames/shockwave01.ppm"
i=0
for step in "6 #fff8e0" "10 #ffe8b0" "14 #ffd080" "18 #e0a060" "21 #b07040" "24 #804020" "27 #502010" "30 #281008"; do
    r=${step%% *}
    colour=${step#* }
    "$convert" -size 64x64 xc:black -fill none -stroke "$colour" -strokewidth 3 \
        -draw "circle 32,32 32,$((32 - r))" -blur 0x1 "$work/shockwave_$i.ppm"
    cat "$work/shockwave_$i.ppm" >>"$frames/shockwave01.ppm"
    i=$((i + 1))
done

# The flak burst: a puff of orange fire that turns to grey smoke.
: >"$frames/flk2.ppm"
i=0
for step in "5 #ffe0a0" "9 #ffa040" "12 #c07040" "14 #807060" "15 #403830"; do
    r=${step%% *}
    colour=${step#* }
    "$convert" -size 32x32 xc:black -fill "$colour" -draw "circle 16,16 16,$((16 - r))" -blur 0x2 \
        "$work/flak_$i.ppm"
    cat "$work/flak_$i.ppm" >>"$frames/flk2.ppm"
    i=$((i + 1))
done

# The beam: a wide orange glow, a narrow white-hot core and the muzzle glow.
# shellcheck disable=SC2086
"$convert" -size 64x32 xc:black -fill '#ff7020' -draw "rectangle 0,9 63,22" -blur 0x4 $pcx "PCX:$maps/beam_glow.pcx"
# shellcheck disable=SC2086
"$convert" -size 64x32 xc:black -fill '#fff4d0' -draw "rectangle 0,13 63,18" -blur 0x2 $pcx "PCX:$maps/beam_core.pcx"
# shellcheck disable=SC2086
"$convert" -size 64x64 radial-gradient:'#ffc080'-black $pcx "PCX:$maps/beam_muzzle.pcx"
