#!/bin/sh
# Draws the pictures of the briefing and command briefing screens that are
# not screen art:
#
#   briefing_screen.sh INTERFACE_DIR FRAMES_DIR
#
# INTERFACE_DIR must already hold the briefing backgrounds (Brief.pcx and
# 2_Brief.pcx, from art/screens/brief.ui). It gets, at both resolutions:
#   Briefwin / 2_Briefwin     the map window (a cut of the background with
#                             the map's frame), drawn at (0, 115) / (0, 184);
#   InfoBox / 2_Infobox       the text box (a cut of the background with the
#                             text's frame), drawn at (0, 391) / (0, 627);
#   BriefPop / 2_BriefPop     the close-up window with its model viewport;
#   BPB_00 frames 1 and 2     the close-up's close button;
#   BRB_15 frames 0 to 2      Skip Training / Exit Loop;
#   TSB_34 frames 1 and 2     Lock;
#   BriefingPalette.pcx       the screen's interface palette.
# FRAMES_DIR gets the frames for anigen (several frames in one PPM):
#   BriefMap.ppm, 2_BriefMap.ppm  the stage transition over the map: a
#                             static wipe across the map, 10 frames;
#   CB_default.ppm            the command briefing's default animation: our
#                             emblem pulsing, 20 frames of 200x120;
#   cb_picket.ppm             the command briefing of our first mission: the
#                             picket ship crossing a star field, 24 frames of
#                             200x120.
set -eu
out=$1
frames=$2
convert=${CONVERT:-convert}
font=${DEJAVU_DIR:-/usr/share/fonts/truetype/dejavu}/DejaVuSans-Bold.ttf

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The palette: the screen's greys and blues.
"$convert" -size 256x1 gradient:'#000000'-'#a0b4dc' +antialias -colors 64 -type Palette "PCX:$out/BriefingPalette.pcx"

# cut NAME BACKGROUND X Y W H FRAME_X FRAME_Y FRAME_W FRAME_H: a cut of the
# background (which keeps the stage or scroll buttons drawn on it) with a
# dark framed box in it (frame relative to the cut).
cut() {
    "$convert" "$out/$2.pcx" -crop "${5}x${6}+${3}+${4}" +repage +antialias \
        -fill '#0a1420' -stroke '#5a78a0' -strokewidth 2 \
        -draw "rectangle $7,$8 $(($7 + $9)),$(($8 + ${10}))" +dither -colors 200 -type Palette "PCX:$out/$1.pcx"
}
# Map frame (19, 147, 555, 232) / (30, 235, 888, 371); text box (28, 399,
# 395, 74) / (46, 637, 630, 120).
cut Briefwin Brief 0 115 640 276 18 31 557 234
cut 2_Briefwin 2_Brief 0 184 1024 443 29 50 890 373
cut InfoBox Brief 0 391 640 89 26 6 399 78
cut 2_Infobox 2_Brief 0 627 1024 141 44 8 634 124

# popup NAME W H VX VY VW VH: the close-up window with its viewport.
popup() {
    "$convert" -size "${2}x${3}" xc:'#101828' +antialias -fill '#000000' -stroke '#8ca0c8' -strokewidth 2 \
        -draw "rectangle $4,$5 $(($4 + $6)),$(($5 + $7))" -fill none -draw "rectangle 1,1 $(($2 - 2)),$(($3 - 2))" \
        +dither -colors 200 -type Palette "PCX:$out/$1.pcx"
}
popup BriefPop 231 200 8 7 215 157
popup 2_BriefPop 370 320 12 12 345 252

# frames BASE W H TEXT PT FIRST LAST: flat button frames in the states'
# colours (normal, highlighted, pressed).
frames() {
    base=$1 w=$2 h=$3 text=$4 pt=$5 first=$6 last=$7
    i=$first
    while [ "$i" -le "$last" ]; do
        case $i in
        0) fill='#283c5a' ;;
        1) fill='#4678b4' ;;
        *) fill='#c8a028' ;;
        esac
        "$convert" -size "${w}x${h}" xc:"$fill" +antialias -stroke '#dce6f0' -fill none \
            -draw "rectangle 0,0 $((w - 1)),$((h - 1))" -stroke none -fill '#ffffff' -font "$font" \
            -pointsize "$pt" -gravity center -annotate +0+0 "$text" +dither -colors 200 -type Palette "PCX:$out/${base}000$i.pcx"
        i=$((i + 1))
    done
}
frames BPB_00 50 20 Close 11 1 2
frames 2_BPB_00 80 32 Close 17 1 2
frames BRB_15 78 24 Skip 12 0 2
frames 2_BRB_15 124 38 Skip 19 0 2
frames TSB_34 36 24 Lock 10 1 2
frames 2_TSB_34 56 38 Lock 15 1 2

# wipe PREFIX W H: bright bars sweeping down the map, 10 frames.
wipe() {
    prefix=$1 w=$2 h=$3
    list=""
    i=0
    while [ $i -lt 10 ]; do
        y=$((h * i / 10))
        "$convert" -size "${w}x${h}" xc:'#0a1420' +antialias -fill '#3c64a0' \
            -draw "rectangle 0,$y $((w - 1)),$((y + h / 10))" -fill '#1e3250' \
            -draw "rectangle 0,$((y / 2)) $((w - 1)),$((y / 2 + h / 20))" "$work/${prefix}wipe_$i.png"
        list="$list $work/${prefix}wipe_$i.png"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086 # the frame list
    "$convert" $list -depth 8 "PPM:$frames/${prefix}BriefMap.ppm"
}
wipe "" 556 233
wipe "2_" 889 372

# The default command briefing animation: a ring pulsing around a bar.
list=""
i=0
while [ $i -lt 20 ]; do
    phase=$((i % 10))
    if [ $phase -gt 5 ]; then
        phase=$((10 - phase))
    fi
    r=$((30 + phase * 5))
    "$convert" -size 200x120 xc:'#081018' +antialias -stroke '#50a0dc' -strokewidth 4 -fill none \
        -draw "circle 100,60 $((100 + r)),60" -stroke none -fill '#dcb43c' -draw "rectangle 70,54 130,66" \
        "$work/cbd_$i.png"
    list="$list $work/cbd_$i.png"
    i=$((i + 1))
done
# shellcheck disable=SC2086
"$convert" $list -depth 8 "PPM:$frames/CB_default.ppm"

# Our first mission's command briefing: the picket ship crossing the stars.
list=""
i=0
while [ $i -lt 24 ]; do
    x=$((10 + i * 7))
    "$convert" -size 200x120 xc:'#02040a' +antialias -fill '#c8c8dc' \
        -draw "point 20,15" -draw "point 60,90" -draw "point 120,30" -draw "point 170,100" -draw "point 90,60" \
        -draw "point 150,12" -draw "point 35,70" -fill '#e66e28' -stroke '#ffffff' \
        -draw "polygon $x,50 $((x + 30)),60 $x,70 $((x + 6)),60" "$work/cbp_$i.png"
    list="$list $work/cbp_$i.png"
    i=$((i + 1))
done
# shellcheck disable=SC2086
"$convert" $list -depth 8 "PPM:$frames/cb_picket.ppm"
