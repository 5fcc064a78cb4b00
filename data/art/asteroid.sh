#!/bin/sh
# Draws the asteroid art of the bundled data: the rock texture, the frames of
# the impact flash a weapon leaves on a rock, and the model descriptions of
# the rocks (three sizes, three variants each), the wreckage the ship-debris
# fields hold, and the two generic debris models.
#
#   asteroid.sh MAPSDIR FRAMESDIR
#
# Writes rock.pcx (64x64) into MAPSDIR; into FRAMESDIR impact_flash.ppm
# (32x32, six frames, for anigen) and the descriptions rock_<size><n>.tofd
# (size s, m, l; n 1 to 3), wreck_<size><n>.tofd (n 1 and 2), debris01.tofd
# and debris02.tofd for our model writer.
set -eu
maps=$1
frames=$2
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 256 -type Palette"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Grey-brown stone with darker pits (seeded, so that every build draws the
# same rock).
"$convert" -seed 23 -size 64x64 plasma:#6a5a48-#3a3028 -blur 0x1 \
    -fill '#2a2218' -draw "circle 14,18 14,22" -draw "circle 44,40 44,46" -draw "circle 30,52 30,55" \
    $pcx "$maps/rock.pcx"

# The impact flash: a small white-yellow spark that fades.
: >"$frames/impact_flash.ppm"
i=0
for step in 4/#ffffff 7/#fff0b0 9/#ffd070 10/#e09040 10/#a06028 9/#503018; do
    r=${step%%/*}
    colour=${step#*/}
    "$convert" -size 32x32 xc:black -fill "$colour" -draw "circle 16,16 16,$((16 - r))" -blur 0x1.5 \
        "$work/flash_$i.ppm"
    cat "$work/flash_$i.ppm" >>"$frames/impact_flash.ppm"
    i=$((i + 1))
done

# A rock: a coarse ball with lumps. NAME RADIUS then per lump "x,y,z,r" in
# tenths of the radius.
rock() {
    name=$1
    radius=$2
    shift 2
    {
        echo "# A rough rock of radius about $radius."
        echo "version 2117"
        echo "texture rock"
        echo "submodel rock"
        echo "  sphere $radius segments 7 rings 5 texture 0 flat"
        for lump in "$@"; do
            set -- $(echo "$lump" | tr ',' ' ')
            echo "  sphere $(awk "BEGIN{print $radius*$4/10}") segments 5 rings 3 at $(awk "BEGIN{print $radius*$1/10, $radius*$2/10, $radius*$3/10}") texture 0 flat"
        done
        echo "end"
        echo "detail rock"
    } >"$frames/$name.tofd"
}

for size in s:8 m:20 l:45; do
    letter=${size%%:*}
    r=${size#*:}
    rock rock_${letter}1 "$r" 6,2,0,5 -4,-5,3,4
    rock rock_${letter}2 "$r" 0,7,-2,4 3,-4,-6,5 -6,0,4,3
    rock rock_${letter}3 "$r" -5,5,5,5 6,-3,2,4
done

# Wreckage: twisted plates and a girder. NAME SCALE
wreck() {
    name=$1
    s=$2
    shift 2
    {
        echo "# A piece of wrecked hull."
        echo "version 2117"
        echo "texture hull_dark"
        echo "submodel wreck"
        echo "  box $(awk "BEGIN{print 2*$s, 0.3*$s, 1.4*$s}") texture 0"
        echo "  box $(awk "BEGIN{print 0.3*$s, 1.2*$s, 1.0*$s}") at $(awk "BEGIN{print 0.9*$s, 0.5*$s, 0.2*$s}") texture 0"
        echo "  pyramid $(awk "BEGIN{print 0.6*$s, 0.4*$s, 1.2*$s}") at $(awk "BEGIN{print -0.7*$s, -0.2*$s, 0.9*$s}") texture 0"
        for extra in "$@"; do
            echo "  box $(awk "BEGIN{print 0.2*$s, 0.2*$s, 2.2*$s}") at $(awk "BEGIN{print $extra*$s, 0, 0}") texture 0"
        done
        echo "end"
        echo "detail wreck"
    } >"$frames/$name.tofd"
}
for size in s:5 m:12 l:28; do
    letter=${size%%:*}
    s=${size#*:}
    wreck wreck_${letter}1 "$s"
    wreck wreck_${letter}2 "$s" -0.5 0.4
done

# The generic debris: shards of hull, each its own submodel.
debris() {
    name=$1
    tex=$2
    {
        echo "# Generic debris: one shard per submodel."
        echo "version 2117"
        echo "texture $tex"
        echo "submodel shard1"
        echo "  pyramid 1 0.4 2 texture 0"
        echo "end"
        echo "submodel shard2"
        echo "  box 1.5 0.2 1 texture 0"
        echo "end"
        echo "submodel shard3"
        echo "  pyramid 0.6 0.6 1.4 texture 0"
        echo "  box 0.8 0.1 0.5 at 0.3 0 -0.4 texture 0"
        echo "end"
        echo "submodel shard4"
        echo "  box 0.5 0.5 2.2 texture 0"
        echo "end"
        echo "detail shard1"
    } >"$frames/$name.tofd"
}
debris debris01 hull_dark
debris debris02 rock
