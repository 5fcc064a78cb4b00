#!/bin/sh
# Draws the popup art and the help overlay brackets at both interface
# resolutions:
#
#   popup.sh INTERFACE_DIR
#
# Pop2 / Pop3: the popup panel for up to two and for three choices (a dark
# panel, a lighter frame, an inset message area and one socket per choice).
# Pop_00 .. Pop_04, frames 0 to 2 (normal, pointer over it, pressed): the
# negative, affirmative and three generic choice buttons.
# left_bracket / right_bracket: the overlay's white brackets on black (a white
# with a trace of yellow, so that the file keeps an 8-bit palette), the
# renderer's transparent colour being pure green (none is used here).
# Every name also exists with the "2_" prefix for 1024x768.
set -eu
out=$1
convert=${CONVERT:-convert}

pcx() {
    "$convert" "$@" +dither -colors 32 -type Palette "PCX:$file"
}

# panel NAME W H SCALE CHOICES: message area and sockets placed in the same
# base pixels the popup's layout table uses (relative to the panel corner).
panel() {
    name=$1 w=$2 h=$3 hi=$4 choices=$5
    if [ "$hi" = 1 ]; then
        area="13,11 571,193"
        sockets="549,197 549,252 549,297"
        sw=52 sh=42
    else
        area="8,7 351,120"
        sockets="342,122 342,156 342,184"
        sw=34 sh=29
    fi
    draw="-fill '#14202e' -stroke '#5c7896' -draw \"rectangle 0,0 $((w - 1)),$((h - 1))\""
    draw="$draw -fill '#0a1018' -stroke '#2c3c50' -draw \"rectangle ${area% *} ${area#* }\""
    i=0
    for s in $sockets; do
        [ $i -ge "$choices" ] && break
        sx=${s%,*} sy=${s#*,}
        draw="$draw -fill '#0a1018' -stroke '#2c3c50' -draw \"rectangle $sx,$sy $((sx + sw)),$((sy + sh))\""
        i=$((i + 1))
    done
    file="$out/$name.pcx"
    eval "pcx -size ${w}x${h} 'xc:#14202e' +antialias $draw"
}

panel Pop2 400 190 0 2
panel Pop3 400 220 0 3
panel 2_Pop2 640 310 1 2
panel 2_Pop3 640 360 1 3

# button BASE W H NORMAL OVER PRESSED MARK: MARK x (negative), v
# (affirmative) or o (generic), drawn in a light shade of the face.
button() {
    base=$1 w=$2 h=$3 mark=$7
    frame=0
    for face in "$4" "$5" "$6"; do
        case $mark in
        x) shape="-draw \"line 8,6 $((w - 9)),$((h - 7))\" -draw \"line $((w - 9)),6 8,$((h - 7))\"" ;;
        v) shape="-draw \"line 8,$((h / 2)) $((w / 2 - 2)),$((h - 7))\" -draw \"line $((w / 2 - 2)),$((h - 7)) $((w - 8)),6\"" ;;
        *) shape="-draw \"circle $((w / 2)),$((h / 2)) $((w / 2)),$((h / 2 - h / 4))\"" ;;
        esac
        file="$out/${base}000${frame}.pcx"
        eval "pcx -size ${w}x${h} 'xc:$face' +antialias -fill none -stroke '#f0f0f0' -strokewidth 2 $shape \
            -stroke '#000000' -strokewidth 1 -draw \"rectangle 0,0 $((w - 1)),$((h - 1))\""
        frame=$((frame + 1))
    done
}

for form in ";30;25" "2_;48;40"; do
    prefix=${form%%;*}
    rest=${form#*;}
    w=${rest%%;*}
    h=${rest#*;}
    button "${prefix}Pop_00" "$w" "$h" '#a03028' '#f05a46' '#e6c83c' x
    button "${prefix}Pop_01" "$w" "$h" '#2c8c3c' '#50dc64' '#e6c83c' v
    button "${prefix}Pop_02" "$w" "$h" '#3c64a0' '#6ea0f0' '#e6c83c' o
    button "${prefix}Pop_03" "$w" "$h" '#3c64a0' '#6ea0f0' '#e6c83c' o
    button "${prefix}Pop_04" "$w" "$h" '#3c64a0' '#6ea0f0' '#e6c83c' o
done

# bracket NAME W H SIDE: a white bracket opening to the right (left) or to
# the left (right).
bracket() {
    name=$1 w=$2 h=$3 side=$4 t=$5
    if [ "$side" = left ]; then
        shape="-draw \"rectangle 0,0 $((t - 1)),$((h - 1))\" -draw \"rectangle 0,0 $((w - 1)),$((t - 1))\" -draw \"rectangle 0,$((h - t)) $((w - 1)),$((h - 1))\""
    else
        shape="-draw \"rectangle $((w - t)),0 $((w - 1)),$((h - 1))\" -draw \"rectangle 0,0 $((w - 1)),$((t - 1))\" -draw \"rectangle 0,$((h - t)) $((w - 1)),$((h - 1))\""
    fi
    file="$out/$name.pcx"
    eval "pcx -size ${w}x${h} 'xc:#000000' +antialias -fill '#fffff0' -stroke none $shape"
}

bracket left_bracket 10 60 left 2
bracket right_bracket 10 60 right 2
bracket 2_left_bracket 16 96 left 3
bracket 2_right_bracket 16 96 right 3
