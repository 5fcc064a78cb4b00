#!/bin/sh
# Draws the frames of the HUD core's gauge animations, for anigen with
# --alpha-mask: white strokes on black, the grey level being the alpha with
# which the HUD colour is laid over the scene. The same frames serve both
# resolutions.
#
#   hud.sh FRAMES_DIR
#
# Writes FRAMES_DIR/<name>.ppm for time1, head1, kills1, objective1,
# support1, damage1, damage2, damage3 (one frame each), netlag1 (frame 0 a
# slow link, frame 1 a lost one) and TargetStatic (eight frames of noise).
set -eu
out=$1
convert=${CONVERT:-convert}

# frame NAME W H DRAW...: one frame, a thin box with the given extra strokes.
frame() {
    name=$1 w=$2 h=$3
    shift 3
    "$convert" -size "${w}x${h}" xc:black +antialias -fill none -stroke white \
        -draw "rectangle 0,0 $((w - 1)),$((h - 1))" "$@" -depth 8 "PPM:$out/$name.ppm"
}

# Mission time: a box around the clock and, below it to the right, the
# compression factor, both at their full width with a column to spare
# before the box's right side (at 1024x768 the screen's last column).
frame time1 55 24
# Talking head: the 160 x 120 window under a caption bar whose rule starts
# right of the caption "message" (the caption's last rows reach the
# window's top).
frame head1 164 132 -draw "line 53,9 163,9" -draw "line 53,6 53,9"
# Kills: caption and number in one bar.
frame kills1 124 16 -draw "line 60,0 60,15"
# Notices: a bar with corner ticks, two text lines centred in it; it ends
# a row above the reticle's top at 640x480.
frame objective1 150 23 -draw "line 0,11 6,11" -draw "line 143,11 149,11"
# Support ship: caption over the status line; the rule under the caption
# starts right of it, level with the caption's last row, clear of the
# centred status line below.
frame support1 112 26 -draw "line 42,12 111,12" -draw "line 42,9 42,12"
# Damage display: the top (caption and hull line, the rule between them;
# open below, where the hull line's descenders reach the first row), one
# subsystem row and the bottom.
"$convert" -size 145x25 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 144,0" -draw "line 0,0 0,24" -draw "line 144,0 144,24" -draw "line 0,14 144,14" \
    -depth 8 "PPM:$out/damage1.ppm"
"$convert" -size 145x9 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 0,8" -draw "line 144,0 144,8" -depth 8 "PPM:$out/damage2.ppm"
"$convert" -size 145x6 xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 0,5" -draw "line 144,0 144,5" -draw "line 0,5 144,5" -depth 8 "PPM:$out/damage3.ppm"

# Net lag: a plug, whole (slow) and pulled apart (lost).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$convert" -size 32x32 xc:black +antialias -fill none -stroke white \
    -draw "rectangle 4,12 14,20" -draw "rectangle 15,12 27,20" -draw "line 0,16 4,16" "$work/lag0.png"
"$convert" -size 32x32 xc:black +antialias -fill none -stroke white \
    -draw "rectangle 2,12 10,20" -draw "rectangle 19,12 29,20" -draw "line 13,10 16,22" "$work/lag1.png"
"$convert" "$work/lag0.png" "$work/lag1.png" -depth 8 "PPM:$out/netlag1.ppm"

# Target monitor static: noise frames of a fixed seed.
list=""
i=0
while [ "$i" -lt 8 ]; do
    "$convert" -seed $((i + 1)) -size 131x112 xc:black +noise Random -colorspace Gray \
        -level 35%,100% "$work/static$i.png"
    list="$list $work/static$i.png"
    i=$((i + 1))
done
# shellcheck disable=SC2086 # the frame list is one word per file
"$convert" $list -depth 8 "PPM:$out/TargetStatic.ppm"
