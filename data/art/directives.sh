#!/bin/sh
# Draws the three pieces of the training directives gauge, for anigen with
# --alpha-mask: white strokes on black. directives1 is the top with the
# title bar, directives2 one 9-pixel row (repeated until the rows reach
# below the last text line) and directives3 the closing bottom, as wide as
# the widest line the gauge prints. The same frames serve both resolutions.
#
#   directives.sh FRAMES_DIR
set -eu
out=$1
convert=${CONVERT:-convert}
w=190

"$convert" -size "${w}x12" xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 $((w - 1)),0" -draw "line 0,0 0,11" -draw "line $((w - 1)),0 $((w - 1)),11" \
    -draw "line 0,11 60,11" -depth 8 "PPM:$out/directives1.ppm"
"$convert" -size "${w}x9" xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 0,8" -draw "line $((w - 1)),0 $((w - 1)),8" -depth 8 "PPM:$out/directives2.ppm"
"$convert" -size "${w}x4" xc:black +antialias -fill none -stroke white \
    -draw "line 0,0 0,3" -draw "line $((w - 1)),0 $((w - 1)),3" -draw "line 0,3 $((w - 1)),3" \
    -depth 8 "PPM:$out/directives3.ppm"
