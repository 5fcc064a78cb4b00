#!/bin/sh
# Draws the talking heads of the radio messages as frames for anigen: a face
# outline in grey levels (the HUD draws them as coverage in its colour), its
# mouth moving. Variants a and b differ in the mouth's rhythm; c closes the
# eyes at the end (the death message ends on its last frame).
#
#   heads.sh FRAMES_DIR
#
# Writes FRAMES_DIR/head-cm1a.ppm .. head-cm1c.ppm (a helmeted officer) and
# head-hw1a.ppm .. head-hw1c.ppm (a pilot with a visor), 24 frames of 120 x 90.
set -eu
frames=$1
convert=${CONVERT:-convert}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# frame OUT KIND MOUTH EYES : one frame; mouth opening 0-6 pixels, eyes 0
# closed or 1 open.
frame() {
    out=$1 kind=$2 mouth=$3 eyes=$4
    if [ "$kind" = cm ]; then
        top="-draw \"arc 30,8 90,60 180,360\" -draw \"line 30,34 90,34\""
    else
        top="-draw \"rectangle 36,28 84,38\""
    fi
    if [ "$eyes" = 1 ]; then
        eye="-draw \"circle 48,44 51,44\" -draw \"circle 72,44 75,44\""
    else
        eye="-draw \"line 45,44 51,44\" -draw \"line 69,44 75,44\""
    fi
    eval "\"$convert\" -size 120x90 xc:black +antialias -stroke '#c8c8c8' -strokewidth 2 -fill none \
        -draw \"ellipse 60,48 26,34 0,360\" $top $eye \
        -fill '#909090' -draw \"rectangle 50,$((64 - mouth / 2)) 70,$((64 + mouth / 2 + 1))\" \
        -depth 8 \"$out\""
}

# head NAME KIND PATTERN CLOSE : 24 frames; the pattern lists mouth openings
# and repeats; with CLOSE the last six frames have closed eyes.
head() {
    name=$1 kind=$2 pattern=$3 close=$4
    list=""
    i=0
    set -- $pattern
    count=$#
    while [ $i -lt 24 ]; do
        n=$((i % count + 1))
        eval "mouth=\${$n}"
        eyes=1
        if [ "$close" = 1 ] && [ $i -ge 18 ]; then
            eyes=0
        fi
        frame "$work/${name}_$i.ppm" "$kind" "$mouth" "$eyes"
        list="$list $work/${name}_$i.ppm"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    "$convert" $list -depth 8 "PPM:$frames/$name.ppm"
}

for kind in cm hw; do
    head "head-${kind}1a" "$kind" "0 2 4 6 4 2" 0
    head "head-${kind}1b" "$kind" "0 4 0 6 2 6 0 2" 0
    head "head-${kind}1c" "$kind" "6 4 6 2 6 4" 1
done
