#!/bin/sh
# Draws the decorations of "medals.tbl" and the rank insignia of "rank.tbl".
#
#   medals.sh OUTDIR
#
# Writes 8-bit palette PCX files for both interface resolutions (the
# 1024x768 ones with "2_" in front, 1.6 times the size): medal00..medal17
# (a striped ribbon over a disc or star; repeated awards get versions "a",
# "b" with one or two bars across the ribbon) and rank00..rank09 (chevrons,
# one more per rank, with bars for the higher ranks).
set -eu
out=$1
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 256 -type Palette"

# medal NAME W H RIBBON STRIPE EMBLEM BARS SHAPE
# SHAPE: disc or star; BARS: bars across the ribbon (0-2).
medal() {
    for scale in 1 1.6; do
        prefix=""
        [ "$scale" = 1 ] || prefix="2_"
        w=$(awk "BEGIN { printf \"%d\", $2 * $scale }")
        h=$(awk "BEGIN { printf \"%d\", $3 * $scale }")
        rib=$((h * 2 / 5))
        cx=$((w / 2))
        cy=$((rib + (h - rib) / 2))
        r=$(( (h - rib) / 2 - 2 ))
        [ $r -le $((w / 2 - 2)) ] || r=$((w / 2 - 2))
        s1=$((w / 3))
        s2=$((w * 2 / 3))
        draw_bars=""
        if [ "$7" -ge 1 ]; then
            draw_bars="rectangle 2,$((rib / 3)) $((w - 3)),$((rib / 3 + 2))"
        fi
        if [ "$7" -ge 2 ]; then
            draw_bars="$draw_bars rectangle 2,$((rib * 2 / 3)) $((w - 3)),$((rib * 2 / 3 + 2))"
        fi
        if [ "$8" = star ]; then
            t=$r
            shape="polygon $cx,$((cy - t)) $((cx + t / 4)),$((cy - t / 4)) $((cx + t)),$((cy - t / 4)) $((cx + t * 2 / 5)),$((cy + t / 6)) $((cx + t * 3 / 5)),$((cy + t)) $cx,$((cy + t / 2)) $((cx - t * 3 / 5)),$((cy + t)) $((cx - t * 2 / 5)),$((cy + t / 6)) $((cx - t)),$((cy - t / 4)) $((cx - t / 4)),$((cy - t / 4))"
        else
            shape="circle $cx,$cy $cx,$((cy - r))"
        fi
        # shellcheck disable=SC2086 # $pcx holds several options
        "$convert" -size "${w}x${h}" xc:'#101418' \
            -fill "$4" -draw "rectangle 0,0 $((w - 1)),$((rib - 1))" \
            -fill "$5" -draw "rectangle $s1,0 $s2,$((rib - 1))" \
            -fill '#d8d8e0' ${draw_bars:+-draw "$draw_bars"} \
            -fill "$6" -stroke '#f0f0f0' -draw "$shape" +stroke \
            $pcx "PCX:$out/$prefix$1.pcx"
    done
}

medal medal00 60 70 '#a02020' '#f0f0f0' '#e0b030' 0 star
medal medal01 60 70 '#203080' '#e0c040' '#c0c0d0' 0 star
medal medal02 56 70 '#206040' '#f0f0f0' '#e0b030' 0 disc
medal medal03 56 70 '#404040' '#30a0e0' '#c0c0d0' 0 disc
medal medal04 56 70 '#101040' '#8080ff' '#e0e0f0' 0 star
medal medal05 56 70 '#805020' '#f0e0a0' '#b08040' 0 disc
medal medal06 60 80 '#602080' '#f0f0f0' '#e0b030' 0 disc
medal medal07 60 80 '#207070' '#e0e0e0' '#c0c0d0' 0 disc
medal medal08 60 80 '#802040' '#f0f0f0' '#d04060' 0 disc
medal medal08a 60 80 '#802040' '#f0f0f0' '#d04060' 1 disc
medal medal08b 60 80 '#802040' '#f0f0f0' '#d04060' 2 disc
medal medal09 60 80 '#102040' '#e0e0e0' '#40a0e0' 0 star
medal medal10 60 80 '#c06010' '#f0f0f0' '#f0d040' 0 star
medal medal11 60 80 '#304030' '#d0b040' '#e0b030' 0 disc
medal medal12 80 40 '#303030' '#606060' '#909090' 0 disc
medal medal13 60 50 '#203060' '#c02020' '#e0e0e0' 0 disc
medal medal13a 60 50 '#203060' '#c02020' '#e0e0e0' 1 disc
medal medal14 28 44 '#6a4a2a' '#b08050' '#b08050' 0 disc
medal medal15 28 44 '#505060' '#c0c0d0' '#d0d0e0' 0 disc
medal medal16 28 44 '#604010' '#e0b030' '#f0d040' 0 disc
medal medal17 44 60 '#208060' '#f0f0f0' '#40c080' 0 disc

# rank NAME CHEVRONS BARS: a shoulder board 80x40 (128x64 at 1024x768).
rank() {
    for scale in 1 1.6; do
        prefix=""
        [ "$scale" = 1 ] || prefix="2_"
        w=$(awk "BEGIN { printf \"%d\", 80 * $scale }")
        h=$(awk "BEGIN { printf \"%d\", 40 * $scale }")
        draw=""
        i=0
        while [ $i -lt "$2" ]; do
            x=$((w / 8 + i * w / 9))
            draw="$draw polyline $x,$((h / 5)) $((x + w / 18)),$((h / 2)) $x,$((h * 4 / 5))"
            i=$((i + 1))
        done
        bars=""
        i=0
        while [ $i -lt "$3" ]; do
            y=$((h / 5 + i * h / 4))
            bars="$bars rectangle $((w * 3 / 4)),$y $((w - w / 12)),$((y + h / 8))"
            i=$((i + 1))
        done
        # shellcheck disable=SC2086
        "$convert" -size "${w}x${h}" xc:'#1a2640' \
            -fill none -stroke '#c8a040' -strokewidth 1 -draw "rectangle 0,0 $((w - 1)),$((h - 1))" \
            ${draw:+-strokewidth 3 -draw "$draw"} +stroke \
            -fill '#e0d090' ${bars:+-draw "$bars"} \
            $pcx "PCX:$out/$prefix$1.pcx"
    done
}

rank rank00 1 0
rank rank01 2 0
rank rank02 3 0
rank rank03 4 0
rank rank04 5 0
rank rank05 5 1
rank rank06 5 2
rank rank07 5 3
rank rank08 6 3
rank rank09 6 4
