#!/bin/sh
# Draws the briefing map's icons and the objectives' status icons:
#
#   briefing.sh INTERFACE_DIR FRAMES_DIR
#
# FRAMES_DIR gets, for anigen's alpha-mask mode (grey levels become the
# coverage the team colour is drawn with), one multi-image PGM per
# animation:
#   iconb_<shape>.pgm  two 24x24 frames: the shape, then the shape
#                      highlighted inside a bright frame;
#   iconf_<shape>.pgm  six frames of the shape breaking up into rings of
#                      fading light (played forwards to vanish, backwards
#                      to appear);
#   iconh_ring.pgm     eight 40x40 frames of a ring closing in, played once
#                      around a highlighted icon.
# INTERFACE_DIR gets ObjComp, ObjIncomp and ObjFail (16x16 palette PCX): a
# green tick, a grey ring and a red cross.
set -eu
out=$1
frames=$2
convert=${CONVERT:-convert}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Shape name and drawing commands (white on black, 24x24).
shape() {
    case $1 in
    fighter) echo "polygon 12,3 20,20 12,15 4,20" ;;
    wing) echo "polygon 12,2 16,10 12,8 8,10 polygon 6,12 10,20 6,18 2,20 polygon 18,12 22,20 18,18 14,20" ;;
    bomber) echo "polygon 12,3 22,18 12,14 2,18 rectangle 8,18 16,21" ;;
    capital) echo "polygon 3,12 7,8 19,8 22,12 19,16 7,16" ;;
    cruiser) echo "polygon 5,12 8,9 17,9 20,12 17,15 8,15" ;;
    freighter) echo "rectangle 6,5 18,19 line 6,12 18,12" ;;
    cargo) echo "rectangle 8,8 16,16" ;;
    installation) echo "polygon 12,3 20,8 20,16 12,21 4,16 4,8" ;;
    planet) echo "circle 12,12 12,3" ;;
    asteroid) echo "circle 7,8 7,5 circle 16,10 16,6 circle 10,17 10,14" ;;
    waypoint) echo "polygon 12,4 20,12 12,20 4,12" ;;
    support) echo "rectangle 10,4 14,20 rectangle 4,10 20,14" ;;
    unknown) echo "circle 12,12 12,4 circle 12,12 12,10" ;;
    jumpnode) echo "circle 12,12 12,3 circle 12,12 12,6" ;;
    sentry) echo "polygon 12,4 20,19 4,19" ;;
    esac
}

shapes="fighter wing bomber capital cruiser freighter cargo installation planet asteroid waypoint support unknown
jumpnode sentry"

for s in $shapes; do
    draw=$(shape "$s")
    "$convert" -size 24x24 xc:black -fill '#c8c8c8' -stroke '#c8c8c8' -draw "$draw" "$work/${s}_0.png"
    "$convert" -size 24x24 xc:black -fill white -stroke white -draw "$draw" \
        -fill none -stroke '#ffffff' -draw "rectangle 0,0 23,23" "$work/${s}_1.png"
    "$convert" "$work/${s}_0.png" "$work/${s}_1.png" -colorspace Gray -depth 8 "PGM:$frames/iconb_$s.pgm"

    # The fade: the shape dims while a ring grows out of it.
    set --
    i=0
    for level in 200 160 120 80 40 10; do
        r=$((3 + i * 2))
        "$convert" -size 24x24 xc:black -fill "rgb($level,$level,$level)" -stroke "rgb($level,$level,$level)" \
            -draw "$draw" -fill none -stroke "rgb($level,$level,$level)" -draw "circle 12,12 12,$((12 - r))" \
            "$work/${s}_f$i.png"
        set -- "$@" "$work/${s}_f$i.png"
        i=$((i + 1))
    done
    "$convert" "$@" -colorspace Gray -depth 8 "PGM:$frames/iconf_$s.pgm"
done

# The highlight: a ring closing in on the icon, brightening as it goes.
set --
i=0
for r in 19 17 15 14 13 12 12 12; do
    level=$((120 + i * 16))
    "$convert" -size 40x40 xc:black -fill none -stroke "rgb($level,$level,$level)" -strokewidth 2 \
        -draw "circle 20,20 20,$((20 - r))" "$work/ring_$i.png"
    set -- "$@" "$work/ring_$i.png"
    i=$((i + 1))
done
"$convert" "$@" -colorspace Gray -depth 8 "PGM:$frames/iconh_ring.pgm"

# Objective status icons. A picture of greys alone would be written as a
# three-plane PCX whatever the type asked for: the ring is a cool grey.
"$convert" -size 16x16 xc:black +antialias -fill none -stroke '#40d040' -strokewidth 3 \
    -draw "polyline 2,8 6,13 14,3" -type Palette -colors 8 "$out/ObjComp.pcx"
"$convert" -size 16x16 xc:black +antialias -fill none -stroke '#a0a4b0' -strokewidth 2 \
    -draw "circle 8,8 8,2" -type Palette -colors 8 "$out/ObjIncomp.pcx"
"$convert" -size 16x16 xc:black +antialias -fill none -stroke '#e03030' -strokewidth 3 \
    -draw "line 3,3 13,13 line 13,3 3,13" -type Palette -colors 8 "$out/ObjFail.pcx"
