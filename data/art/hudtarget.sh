#!/bin/sh
# Draws the frames of the targeting indicators, for anigen with
# --alpha-mask: white strokes on black, the grey level being the alpha of
# the HUD colour. Each name has a 640x480 form and a "2_" form for 1024x768.
#
#   hudtarget.sh FRAMES_DIR HUD_DIR
#
# Writes FRAMES_DIR/<name>.ppm for lead1 and 2_lead1 (three frames: in
# secondary range only, in both ranges, in primary range only), lock1 and
# 2_lock1 (the sliding lock indicator, two frames), lockspin and 2_lockspin
# (the finished lock, four frames turning), and HUD_DIR/attacker.pcx (one
# attacker tick, a plain image).
set -eu
out=$1
hud=$2
convert=${CONVERT:-convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# lead SIZE PREFIX: a cross-hair ring; a gap marks the missing range.
lead() {
    s=$1 p=$2 c=$(( $1 / 2 )) r=$(( $1 / 2 - 2 ))
    "$convert" -size "${s}x${s}" xc:black +antialias -fill none -stroke white \
        -draw "circle $c,$c $c,$((c - r))" -draw "line $c,0 $c,$((s - 1))" "$work/${p}lead_a.png"
    "$convert" -size "${s}x${s}" xc:black +antialias -fill none -stroke white \
        -draw "circle $c,$c $c,$((c - r))" -draw "line 0,$c $((s - 1)),$c" \
        -draw "line $c,0 $c,$((s - 1))" "$work/${p}lead_b.png"
    "$convert" -size "${s}x${s}" xc:black +antialias -fill none -stroke white \
        -draw "circle $c,$c $c,$((c - r))" -draw "line 0,$c $((s - 1)),$c" "$work/${p}lead_c.png"
    "$convert" "$work/${p}lead_a.png" "$work/${p}lead_b.png" "$work/${p}lead_c.png" -depth 8 "PPM:$out/${p}lead1.ppm"
}

# lock W H PREFIX: a diamond with corner marks, its marks pulled in on the
# second frame.
lock() {
    w=$1 h=$2 p=$3 cx=$(( $1 / 2 )) cy=$(( $2 / 2 ))
    "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke white \
        -draw "polygon $cx,1 $((w - 2)),$cy $cx,$((h - 2)) 1,$cy" "$work/${p}lock_a.png"
    "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke white \
        -draw "polygon $cx,1 $((w - 2)),$cy $cx,$((h - 2)) 1,$cy" \
        -draw "line $cx,$((cy - 3)) $cx,$((cy + 3))" -draw "line $((cx - 3)),$cy $((cx + 3)),$cy" "$work/${p}lock_b.png"
    "$convert" "$work/${p}lock_a.png" "$work/${p}lock_b.png" -depth 8 "PPM:$out/${p}lock1.ppm"
}

# spin W H PREFIX: four arcs turning a quarter step per frame.
spin() {
    w=$1 h=$2 p=$3 cx=$(( $1 / 2 )) cy=$(( $2 / 2 )) r=$(( $1 / 2 - 3 ))
    list=""
    for step in 0 1 2 3; do
        a=$((step * 22))
        "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke white -strokewidth 2 \
            -draw "arc $((cx - r)),$((cy - r)) $((cx + r)),$((cy + r)) $a,$((a + 45))" \
            -draw "arc $((cx - r)),$((cy - r)) $((cx + r)),$((cy + r)) $((a + 90)),$((a + 135))" \
            -draw "arc $((cx - r)),$((cy - r)) $((cx + r)),$((cy + r)) $((a + 180)),$((a + 225))" \
            -draw "arc $((cx - r)),$((cy - r)) $((cx + r)),$((cy + r)) $((a + 270)),$((a + 315))" \
            "$work/${p}spin$step.png"
        list="$list $work/${p}spin$step.png"
    done
    # shellcheck disable=SC2086 # the frame list is one word per file
    "$convert" $list -depth 8 "PPM:$out/${p}lockspin.ppm"
}

lead 16 ""
lead 26 "2_"
lock 34 30 ""
lock 56 50 "2_"
spin 62 64 ""
spin 100 104 "2_"
"$convert" -size 5x5 xc:black +antialias -fill white -draw "rectangle 0,1 4,3" -type Palette -depth 8 \
    "PCX:$hud/attacker.pcx"
