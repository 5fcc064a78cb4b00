#!/bin/sh
# Draws the HUD shield icons of the bundled ship classes for anigen with
# --alpha-mask: white on black, the grey level being the alpha of the HUD
# colour. One form serves both resolutions.
#
#   shieldicons.sh FRAMES_DIR
#
# Writes FRAMES_DIR/shield_<class>.ppm, 112 x 93 frames: frame 0 the class's
# outline seen from above, nose up; frames 1-4 the shield segments of display
# indexes 0-3 (front at the top, right, rear at the bottom, left), the order
# the shield gauge draws them in. The outlines follow the hull boxes of the
# model descriptions in art/ships.
set -eu
out=$1
convert=${CONVERT:-convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

W=112
H=93

# The outline polygon of model points "x,z x,z ..." (x right, z forward),
# scaled to fit a 56 x 50 box in the middle of the frame with the nose up.
outline() {
    echo "$1" | awk -v W=$W -v H=$H '{
        xmin = 1e9; xmax = -1e9; zmin = 1e9; zmax = -1e9
        for (i = 1; i <= NF; i++) {
            split($i, p, ",")
            x[i] = p[1]; z[i] = p[2]
            if (x[i] < xmin) xmin = x[i]; if (x[i] > xmax) xmax = x[i]
            if (z[i] < zmin) zmin = z[i]; if (z[i] > zmax) zmax = z[i]
        }
        s = 56 / (xmax - xmin); if (50 / (zmax - zmin) < s) s = 50 / (zmax - zmin)
        cx = (xmin + xmax) / 2; cz = (zmin + zmax) / 2
        line = ""
        for (i = 1; i <= NF; i++) {
            line = line sprintf("%d,%d ", W / 2 + (x[i] - cx) * s, H / 2 - (z[i] - cz) * s)
        }
        print line
    }'
}

# The four segments: arcs of the ring around the outline, each the ring
# masked by a wedge from the centre (ImageMagick's angles run clockwise from
# the right).
"$convert" -size ${W}x${H} xc:black +antialias -fill none -stroke white -strokewidth 4 \
    -draw "ellipse 56,46 51,41 0,360" "$work/ring.png"
i=1
for arc in "230 310" "320 400" "50 130" "140 220"; do
    wedge=$(echo "$arc" | awk '{
        pi = 3.14159265
        line = "56,46"
        for (a = $1; a <= $2; a += 10) {
            line = line sprintf(" %.1f,%.1f", 56 + 80 * cos(a * pi / 180), 46 + 80 * sin(a * pi / 180))
        }
        print line
    }')
    "$convert" -size ${W}x${H} xc:black +antialias -fill white -stroke none -draw "polygon $wedge" "$work/wedge.png"
    "$convert" "$work/ring.png" "$work/wedge.png" -compose multiply -composite "$work/seg_$i.png"
    i=$((i + 1))
done

icon() {
    name=$1
    points=$(outline "$2")
    "$convert" -size ${W}x${H} xc:black +antialias -fill gray30 -stroke white -strokewidth 1 \
        -draw "polygon $points" "$work/outline.png"
    "$convert" "$work/outline.png" "$work/seg_1.png" "$work/seg_2.png" "$work/seg_3.png" "$work/seg_4.png" \
        -depth 8 "PPM:$out/shield_$name.ppm"
}

# Kestrel: the hull with its nose and the swept-back wing box.
icon kestrel "0,7 1,4 1,0 4,0 4,-3 1,-3 1,-4 -1,-4 -1,-3 -4,-3 -4,0 -1,0 -1,4"
# Heron: a slim hull, the nose, the two wing plates with their fins.
icon heron "0,6 0.8,3.5 0.8,0.25 4.05,0.25 4.05,-2.25 0.8,-2.25 0.8,-3.5 -0.8,-3.5 -0.8,-2.25 -4.05,-2.25 -4.05,0.25 -0.8,0.25 -0.8,3.5"
# Mallard: the broad hull and its wide wing box.
icon mallard "-3,7 3,7 3,-1 7,-1 7,-5 3,-5 3,-7 -3,-7 -3,-5 -7,-5 -7,-1 -3,-1"
# Bastion: the long hull, the pointed bow, the engine wings and the stern.
icon bastion "0,280 40,180 40,-75 70,-75 70,-165 40,-165 40,-180 35,-180 35,-220 -35,-220 -35,-180 -40,-180 -40,-165 -70,-165 -70,-75 -40,-75 -40,180"
# Ferry: the plain hull block with cut corners.
icon ferry "-2,6 2,6 2.5,5.5 2.5,-5.5 2,-6 -2,-6 -2.5,-5.5 -2.5,5.5"
# Coffer: the container with its two rings and the dock collar in front.
icon coffer "-4,8 -1.5,8 -1.5,9 1.5,9 1.5,8 4,8 4,5.4 4.3,5.4 4.3,4.6 4,4.6 4,-4.6 4.3,-4.6 4.3,-5.4 4,-5.4 4,-8 -4,-8 -4,-5.4 -4.3,-5.4 -4.3,-4.6 -4,-4.6 -4,4.6 -4.3,4.6 -4.3,5.4 -4,5.4"
