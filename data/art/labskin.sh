#!/bin/sh
# Draws the lab's skin, named by the "#Lab" section of interface.tbl:
#
#   labskin.sh INTERFACE_DIR
#
# Window pieces: the border (lab_tl, lab_tm, lab_tr: 20 pixels high, the
# caption bar lying inside them; lab_ml, lab_mr: 3 wide; lab_bl, lab_bm,
# lab_br: 4 high), the caption strip (lab_caption), the body (lab_body), the
# hide box (lab_hide, lab_hide_o: a white bar on blue) and the close box
# (lab_close, lab_close_o: a white cross on red), both 12x12.
# Toolbar buttons, each 18 pixels high and as wide as its label needs, in
# three states (normal, _o pointer over it, _p pressed): lab_ships,
# lab_desc, lab_render, lab_classopt, lab_classvar, lab_exit, lab_weapons,
# lab_weapvar. All are 8-bit palette PCX files; no pure green (the
# renderer's transparent colour) is used.
set -eu
out=$1
convert=${CONVERT:-convert}
font=${DEJAVU_DIR:-/usr/share/fonts/truetype/dejavu}/DejaVuSans.ttf

frame_face='#1c3048'
frame_edge='#5a7ca0'

pcx() {
    file=$1
    shift
    "$convert" "$@" +dither -colors 32 -type Palette "PCX:$out/$file.pcx"
}

# piece NAME W H EDGES: a piece of the frame face with the lighter edge line
# along the sides named in EDGES (t, b, l, r).
piece() {
    name=$1 w=$2 h=$3 edges=$4
    draw=""
    case $edges in *t*) draw="$draw line 0,0 $((w - 1)),0" ;; esac
    case $edges in *b*) draw="$draw line 0,$((h - 1)) $((w - 1)),$((h - 1))" ;; esac
    case $edges in *l*) draw="$draw line 0,0 0,$((h - 1))" ;; esac
    case $edges in *r*) draw="$draw line $((w - 1)),0 $((w - 1)),$((h - 1))" ;; esac
    pcx "$name" -size "${w}x${h}" "xc:$frame_face" -stroke "$frame_edge" -draw "$draw"
}

piece lab_tl 6 20 tl
piece lab_tm 16 20 t
piece lab_tr 6 20 tr
piece lab_ml 3 16 l
piece lab_mr 3 16 r
piece lab_bl 6 4 bl
piece lab_bm 16 4 b
piece lab_br 6 4 br
pcx lab_caption -size 16x14 'xc:#0e1824'
pcx lab_body -size 16x16 'xc:#0c141e'

# box NAME FACE MARK: a 12x12 box with a white mark (a bar or a cross).
box() {
    name=$1 face=$2 mark=$3
    if [ "$mark" = bar ]; then
        draw="line 3,6 8,6 line 3,7 8,7"
    else
        draw="line 3,3 8,8 line 8,3 3,8 line 4,3 8,7 line 7,3 3,7"
    fi
    pcx "$name" -size 12x12 "xc:$face" -stroke white -draw "$draw"
}

box lab_hide '#24405f' bar
box lab_hide_o '#3a6696' bar
box lab_close '#8a2020' cross
box lab_close_o '#c83030' cross

# button NAME LABEL: the label on the button face, in three states.
button() {
    name=$1 label=$2
    w=$("$convert" -font "$font" -pointsize 11 "label:$label" -format %w info:)
    w=$((w + 14))
    for state in n o p; do
        case $state in
        n) face='#24405f' edge='#6f93b8' ink='#d8e4f0' suffix='' ;;
        o) face='#35608c' edge='#a8c8e8' ink='#ffffff' suffix='_o' ;;
        p) face='#162a40' edge='#4d6f93' ink='#b0c4d8' suffix='_p' ;;
        esac
        pcx "$name$suffix" -size "${w}x18" "xc:$face" -fill none -stroke "$edge" \
            -draw "rectangle 0,0 $((w - 1)),17" -stroke none -fill "$ink" -font "$font" -pointsize 11 \
            -gravity center -annotate +0+0 "$label"
    done
}

button lab_ships "Ship classes"
button lab_desc "Class Description"
button lab_render "Render options"
button lab_classopt "Class options"
button lab_classvar "Class variables"
button lab_exit "Exit"
button lab_weapons "Weapon classes"
button lab_weapvar "Weapon variables"
