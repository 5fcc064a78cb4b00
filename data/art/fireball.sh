#!/bin/sh
# Draws the fireball and particle art of the bundled data: explosion frames
# for the six fireball types (with coarser levels of detail), the warp holes,
# the three particle animations and the two warp-effect stills.
#
#   fireball.sh EFFECTSDIR FRAMESDIR
#
# Writes into FRAMESDIR the frames for anigen (one PPM stream per
# animation): expl_medium, expl_medium_1, expl_large1, expl_large1_1,
# expl_large2, expl_large2_1, expl_rock (64x64 and 32x32 levels, eight
# frames), warp_hole and warp_portal (64x64, eight frames), particleexp01,
# particlesmoke01, particlesmoke02 (32x32, six frames). Writes the stills
# warpglow01.pcx and warpball01.pcx (64x64) into EFFECTSDIR.
set -eu
effects=$1
frames=$2
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 256 -type Palette"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An explosion that swells and cools: NAME SIZE then one "radius%/colour"
# step per frame (radius in sixteenths of the size).
burst() {
    name=$1
    size=$2
    shift 2
    i=0
    : >"$frames/$name.ppm"
    for step in "$@"; do
        r=$(( ${step%%/*} * size / 32 ))
        colour=${step#*/}
        c=$((size / 2))
        "$convert" -size "${size}x${size}" xc:black -fill "$colour" \
            -draw "circle $c,$c $c,$((c - r))" -fill white -draw "circle $c,$c $c,$((c - r / 3))" \
            -blur 0x2 "$work/${name}_$i.ppm"
        cat "$work/${name}_$i.ppm" >>"$frames/$name.ppm"
        i=$((i + 1))
    done
}

medium="3/#fff4c0 6/#ffe080 9/#ffc050 11/#ff9030 13/#e06020 14/#b04018 15/#702010 15/#301008"
large1="4/#fff8e0 7/#ffe8a0 10/#ffd060 12/#ffa040 14/#ff7020 15/#c04010 16/#802010 16/#401008"
large2="3/#f0f0ff 6/#d0e0ff 9/#ffe0a0 12/#ffb050 14/#ff8030 15/#d05020 16/#903010 16/#401008"
rock="2/#fff0d0 5/#ffd090 8/#e0a060 10/#c08040 12/#a06030 13/#805028 14/#604020 14/#302010"
# shellcheck disable=SC2086 # each list holds one step per word
{
    burst expl_medium 64 $medium
    burst expl_medium_1 32 $medium
    burst expl_large1 64 $large1
    burst expl_large1_1 32 $large1
    burst expl_large2 64 $large2
    burst expl_large2_1 32 $large2
    burst expl_rock 64 $rock
}

# A warp hole: a bright rim around a dark core that turns frame by frame.
hole() {
    name=$1
    rim=$2
    core=$3
    : >"$frames/$name.ppm"
    for i in 0 1 2 3 4 5 6 7; do
        a=$((i * 45))
        "$convert" -size 64x64 xc:black -fill "$rim" -draw "circle 32,32 32,3" \
            -fill "$core" -draw "circle 32,32 32,12" \
            -stroke white -strokewidth 3 -draw "arc 8,8 56,56 $a,$((a + 70))" \
            -draw "arc 8,8 56,56 $((a + 180)),$((a + 250))" -blur 0x2 "$work/$name.ppm"
        cat "$work/$name.ppm" >>"$frames/$name.ppm"
    done
}
hole warp_hole '#4080ff' '#101840'
hole warp_portal '#c060ff' '#281040'

# Particle animations: a flash of fire and two puffs of smoke.
puff() {
    name=$1
    shift
    i=0
    : >"$frames/$name.ppm"
    for step in "$@"; do
        r=${step%%/*}
        colour=${step#*/}
        "$convert" -size 32x32 xc:black -fill "$colour" -draw "circle 16,16 16,$((16 - r))" -blur 0x2 \
            "$work/$name.ppm"
        cat "$work/$name.ppm" >>"$frames/$name.ppm"
        i=$((i + 1))
    done
}
puff particleexp01 4/#fff0b0 8/#ffd060 11/#ff9030 13/#d05018 14/#802010 14/#301008
puff particlesmoke01 5/#a0a0a0 8/#909090 10/#787878 12/#606060 13/#484848 14/#282828
puff particlesmoke02 4/#b0a898 7/#989080 10/#807868 12/#686050 13/#504840 14/#302820

# The warp glow and the flash ball.
# shellcheck disable=SC2086 # $pcx holds several options
"$convert" -size 64x64 radial-gradient:'#a0c8ff'-black $pcx "PCX:$effects/warpglow01.pcx"
# shellcheck disable=SC2086
"$convert" -size 64x64 radial-gradient:'#fff8e0'-black $pcx "PCX:$effects/warpball01.pcx"
