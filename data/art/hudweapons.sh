#!/bin/sh
# Draws the frames of the weapons display, the energy bars, the auto icons
# and the countermeasure gauge, for anigen with --alpha-mask: white on
# black, the grey level being the alpha of the HUD colour.
#
#   hudweapons.sh FRAMES_DIR
#
# Writes FRAMES_DIR/<name>.ppm for weapons1 to weapons5 (top, second primary
# line, secondary header, secondary line, bottom) with their wider "_b"
# forms for ships with ballistic primaries, weapon6 (third and further
# primary lines), toggle1 (auto-target off and on, auto-speed off and on),
# countermeasure1, and energy2 / 2_energy2 (afterburner empty and full,
# weapons energy empty and full) for the two resolutions.
set -eu
out=$1
convert=${CONVERT:-convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

box() {  # box W H FILE DRAW...: a black W x H frame with white strokes
    w=$1 h=$2 f=$3
    shift 3
    "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke white "$@" -depth 8 "PPM:$f"
}

# The weapons display: the normal form is 132 wide with the top 12 narrower,
# the ballistic form 144 wide throughout (room for the round counts). The
# title "weapons" sits in the top's upper left, its rule running on to the
# right of it (tx: where the rule starts, past the title's last column and
# the first line's selection mark at both resolutions) one row above the
# title's last row, so that a row stays clear between the rule and the
# first weapon line's mark and name; the secondary header's rule lies
# between the last primary line's descenders and the first secondary line.
display() {
    sfx=$1 w=$2 tw=$3 tx=$4
    r=$((w - 1)) tr=$((tw - 1))
    box "$tw" 20 "$out/weapons1$sfx.ppm" -draw "line 0,0 $tr,0" -draw "line 0,0 0,19" \
        -draw "line $tr,0 $tr,19" -draw "line $tx,11 $tr,11" -draw "line $tx,8 $tx,11"
    box "$w" 12 "$out/weapons2$sfx.ppm" -draw "line 0,0 0,11" -draw "line $r,0 $r,11"
    box "$w" 12 "$out/weapons3$sfx.ppm" -draw "line 0,3 $r,3" -draw "line 0,0 0,11" -draw "line $r,0 $r,11"
    box "$w" 9 "$out/weapons4$sfx.ppm" -draw "line 0,0 0,8" -draw "line $r,0 $r,8"
    box "$w" 4 "$out/weapons5$sfx.ppm" -draw "line 0,0 0,3" -draw "line $r,0 $r,3" -draw "line 0,3 $r,3"
}
display "" 132 120 55
display "_b" 144 144 50
box 132 12 "$out/weapon6.ppm" -draw "line 0,0 0,11" -draw "line 131,0 131,11"

# Auto icons: an outlined tab when off, a solid one when on (the texts are
# then drawn dark over it); the speed tab has a notch to tell them apart.
# Tall enough for the two lines of their texts ("auto" over "target" or
# "speed"), descenders included.
"$convert" -size 44x22 xc:black +antialias -fill none -stroke white -draw "rectangle 0,0 43,21" "$work/t0.png"
"$convert" -size 44x22 xc:black +antialias -fill white -stroke white -draw "rectangle 0,0 43,21" "$work/t1.png"
"$convert" "$work/t0.png" -fill none -stroke white -draw "line 0,4 4,0" "$work/t2.png"
"$convert" "$work/t1.png" -fill black -stroke black -draw "line 0,4 4,0" "$work/t3.png"
"$convert" "$work/t0.png" "$work/t1.png" "$work/t2.png" "$work/t3.png" -depth 8 "PPM:$out/toggle1.ppm"

# Countermeasures: the count and "cm." in two cells, below their last row.
box 56 14 "$out/countermeasure1.ppm" -draw "rectangle 0,0 55,13" -draw "line 30,0 30,13"

# Energy bars: the afterburner bar (frames 0 empty, 1 full) and the weapons
# energy bar (2 empty, 3 full), 60 rows at 640 x 480 and 96 at 1024 x 768.
energy() {
    f=$1 w=$2 h=$3
    r=$((w - 1)) b=$((h - 1))
    "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke white \
        -draw "rectangle 0,0 $r,$b" "$work/e0.png"
    "$convert" -size "${w}x${h}" xc:black +antialias -fill white -stroke white \
        -draw "rectangle 0,0 $r,$b" "$work/e1.png"
    "$convert" "$work/e0.png" -fill none -stroke white -draw "line 0,$((h / 2)) $r,$((h / 2))" "$work/e2.png"
    cp "$work/e1.png" "$work/e3.png"
    "$convert" "$work/e0.png" "$work/e1.png" "$work/e2.png" "$work/e3.png" -depth 8 "PPM:$out/$f.ppm"
}
energy energy2 12 60
energy 2_energy2 20 96
