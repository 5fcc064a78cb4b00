#!/bin/sh
# Draws the frames of the energy, weapon, reticle and wingman gauges, for
# anigen with --alpha-mask: white on black, the grey level being the alpha
# of the HUD colour.
#
#   hudgauges.sh FRAMES_DIR
#
# Writes FRAMES_DIR/<name>.ppm for energy1 (the energy bars: frame 0 the
# empty bar, 1 the filled upper bar, 2 the filled lower bar; one form for
# both resolutions), wingman1 to wingman5 (the wingman status pieces) and the
# reticle pieces toparc1, toparc2, toparc3, leftarc, rightarc1, reticle1 with
# their "2_" forms.
set -eu
out=$1
convert=${CONVERT:-convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Energy bars, 12 x 41: an outline, then two solid bars with a notch so the
# upper and lower differ. The gauge prints each system's letter between
# its two bars, 9 rows apart, with the letter's last row of ink on the lower
# bar's first row: every frame leaves its top 4 rows (the lower bar's top,
# under the letter) and its last row (the upper bar's bottom) empty, so the
# letters stand 3 rows clear of both bars.
"$convert" -size 12x41 xc:black +antialias -fill none -stroke white \
    -draw "rectangle 0,4 11,39" "$work/energy_0.png"
"$convert" -size 12x41 xc:black +antialias -fill white -stroke white \
    -draw "rectangle 1,4 10,39" -stroke black -draw "line 1,4 10,4" "$work/energy_1.png"
"$convert" -size 12x41 xc:black +antialias -fill white -stroke white \
    -draw "rectangle 1,4 10,39" -stroke black -draw "line 1,39 10,39" "$work/energy_2.png"
"$convert" "$work/energy_0.png" "$work/energy_1.png" "$work/energy_2.png" -depth 8 "PPM:$out/energy1.ppm"

# Wingman status pieces: the left piece (its title is printed over it), a
# middle piece one column wide, the right piece, the dots (frame 0 a live
# ship, frame 1 a dead or departed one) and the fifth piece, a divider.
"$convert" -size 71x56 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 70,0" -draw "line 0,0 0,55" -draw "line 0,12 70,12" -draw "line 0,55 70,55" \
    -depth 8 "PPM:$out/wingman1.ppm"
"$convert" -size 35x56 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 34,0" -draw "line 0,12 34,12" -draw "line 0,55 34,55" -depth 8 "PPM:$out/wingman2.ppm"
"$convert" -size 6x56 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 5,0" -draw "line 5,0 5,55" -draw "line 0,55 5,55" -depth 8 "PPM:$out/wingman3.ppm"
"$convert" -size 6x6 xc:black +antialias -fill white -stroke white -draw "rectangle 1,1 4,4" "$work/dot_0.png"
"$convert" -size 6x6 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 5,5" -draw "line 0,5 5,0" "$work/dot_1.png"
"$convert" "$work/dot_0.png" "$work/dot_1.png" -depth 8 "PPM:$out/wingman4.ppm"
"$convert" -size 35x2 xc:black +antialias -fill none -stroke white -draw "line 0,0 34,0" \
    -depth 8 "PPM:$out/wingman5.ppm"

# Reticle pieces, a form per resolution ("2_" for 1024 x 768, every size
# scaled by 1.6): the top arc (frame 1 with the threat notch), the dumbfire
# and lock threat marks (frame 0 off, frames 1 and 2 the two flash phases),
# the left arc (0 the arc, 1 the size reference, 2 the speed bar, 3 the
# throttle-setting line), the right arc (frame 1 drawn) and the centre.
# s N: N scaled to the resolution.
reticle() {
    p=$1 k=$2
    s() { echo $(( $1 * k / 10 )); }
    # Top arc: part of the reticle circle (centre 79,105 radius 104).
    w=$(s 158) h=$(s 40) cx=$(s 79) cy=$(s 105) r=$(s 104)
    "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke white \
        -draw "circle $cx,$cy $cx,$((cy - r))" "$work/${p}top_0.png"
    "$convert" "$work/${p}top_0.png" -fill none -stroke white \
        -draw "line $((cx - $(s 6))),$((cy - r + $(s 6))) $((cx + $(s 6))),$((cy - r + $(s 6)))" "$work/${p}top_1.png"
    "$convert" "$work/${p}top_0.png" "$work/${p}top_1.png" -depth 8 "PPM:$out/${p}toparc1.ppm"
    # Threat marks: a triangle, outlined when off, filled and hollow in turn.
    for n in 2 3; do
        t=$(s 12)
        "$convert" -size "${t}x${t}" xc:black +antialias -fill none -stroke white \
            -draw "line 0,$((t - 1)) $((t - 1)),$((t - 1))" "$work/${p}threat_0.png"
        "$convert" -size "${t}x${t}" xc:black +antialias -fill white -stroke white \
            -draw "polygon 0,$((t - 1)) $((t / 2)),0 $((t - 1)),$((t - 1))" "$work/${p}threat_1.png"
        "$convert" -size "${t}x${t}" xc:black +antialias -fill none -stroke white \
            -draw "polygon 0,$((t - 1)) $((t / 2)),0 $((t - 1)),$((t - 1))" "$work/${p}threat_2.png"
        "$convert" "$work/${p}threat_0.png" "$work/${p}threat_1.png" "$work/${p}threat_2.png" \
            -depth 8 "PPM:$out/${p}toparc$n.ppm"
    done
    # Left arc: its box reaches from the arc's top to the zero-speed row.
    w=$(s 49) h=$(( $(s 307) - $(s 168) + 1 )) cx=$(s 104) cy=$(s 74) r=$(s 104)
    "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke white \
        -draw "circle $cx,$cy $cx,$((cy - r))" "$work/${p}left_0.png"
    "$convert" -size "${w}x${h}" xc:black "$work/${p}left_1.png"
    "$convert" -size "${w}x${h}" xc:black +antialias -fill white -stroke white \
        -draw "rectangle $(s 12),0 $(s 20),$((h - 1))" "$work/${p}left_2.png"
    "$convert" -size "${w}x${h}" xc:black +antialias -fill white -stroke white \
        -draw "rectangle $(s 10),0 $((w - 1)),$((h - 1))" "$work/${p}left_3.png"
    "$convert" "$work/${p}left_0.png" "$work/${p}left_1.png" "$work/${p}left_2.png" "$work/${p}left_3.png" \
        -depth 8 "PPM:$out/${p}leftarc.ppm"
    # Right arc: the mirror of the left one.
    "$convert" "$work/${p}left_0.png" -flop "$work/${p}right_1.png"
    "$convert" -size "${w}x${h}" xc:black "$work/${p}right_0.png"
    "$convert" "$work/${p}right_0.png" "$work/${p}right_1.png" -depth 8 "PPM:$out/${p}rightarc1.ppm"
    # Centre: a small cross with a gap.
    w=$(s 24) h=$(s 14) cx=$(s 12) cy=$(s 7)
    "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke white \
        -draw "line 0,$cy $((cx - 3)),$cy" -draw "line $((cx + 3)),$cy $((w - 1)),$cy" \
        -draw "line $cx,0 $cx,$((cy - 3))" -draw "line $cx,$((cy + 3)) $cx,$((h - 1))" \
        -depth 8 "PPM:$out/${p}reticle1.ppm"
}
reticle "" 10
reticle "2_" 16
