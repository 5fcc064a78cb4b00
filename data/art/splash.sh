#!/bin/sh
# Draws the start-up splash and the loading-screen backgrounds of the bundled
# data: a starfield over a deep blue gradient, a planet's lit edge, the
# game's name, and an emblem for the top-left corner.
#
#   splash.sh OUTDIR
#
# Writes into OUTDIR, as 8-bit palette PCX files: 2_PreLoad (1024x768),
# 2_PreLoadLogo (the emblem on the same background, drawn over the splash's
# top-left corner), 2_LoadingBG (1024x768), and their 640x480 forms without
# the "2_". Everything is drawn here; the only input is the DejaVu fonts.
set -eu
out=$1
convert=${CONVERT:-convert}
fonts=${DEJAVU_DIR:-/usr/share/fonts/truetype/dejavu}
sans="$fonts/DejaVuSans.ttf"
bold="$fonts/DejaVuSans-Bold.ttf"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sky: deep blue gradient, two faint nebula glows, stars of three sizes.
"$convert" -size 1024x768 gradient:'#02040c'-'#0b1838' "$work/sky.png"
"$convert" -size 900x900 radial-gradient:'#3a1f5c'-'#00000000' -resize 1100x700! "$work/glow1.png"
"$convert" -size 700x700 radial-gradient:'#12465a'-'#00000000' "$work/glow2.png"
"$convert" -size 1024x768 xc:black -seed 1711 +noise Random -colorspace Gray \
    -threshold 99.6% "$work/stars_small.png"
"$convert" -size 1024x768 xc:black -seed 4242 +noise Random -colorspace Gray \
    -threshold 99.9% -morphology Dilate Disk:1 -blur 0x0.8 "$work/stars_big.png"
"$convert" "$work/sky.png" \
    "$work/glow1.png" -geometry +-120+-80 -compose Screen -composite \
    "$work/glow2.png" -geometry +560+40 -compose Screen -composite \
    \( "$work/stars_small.png" -evaluate Multiply 0.8 \) -compose Screen -composite \
    "$work/stars_big.png" -compose Screen -composite \
    "$work/space.png"

# A planet rising from the lower right: dark disc, a lit rim on the upper
# left and a soft halo around it.
"$convert" -size 1024x768 xc:none -fill '#0a1a33' -draw "circle 1010,1230 1010,470" "$work/disc.png"
"$convert" -size 1024x768 xc:none -fill none -stroke '#7ec8ff' -strokewidth 6 \
    -draw "circle 1010,1230 1010,472" -blur 0x6 "$work/halo.png"
"$convert" -size 1024x768 xc:none -fill none -stroke '#d8f0ff' -strokewidth 2 \
    -draw "circle 1010,1230 1010,471" "$work/rim.png"
"$convert" "$work/space.png" "$work/halo.png" -compose Screen -composite \
    "$work/disc.png" -compose Over -composite \
    "$work/rim.png" -compose Screen -composite "$work/background.png"

# The game's name: a silver title with a blue glow, an amber subtitle between
# two thin rules.
title="-font $bold -pointsize 92 -kerning 14 -gravity north"
# shellcheck disable=SC2086 # $title holds several options
"$convert" "$work/background.png" \
    \( -size 1024x768 xc:none $title -fill '#4f9be8' -annotate +0+290 'MEROVANE' -blur 0x9 \) \
    -compose Screen -composite \
    $title -fill '#e6eef7' -annotate +0+290 'MEROVANE' \
    -font "$sans" -pointsize 40 -kerning 22 -fill '#f0a93c' -annotate +0+408 'ZOREVOZE' \
    -stroke '#f0a93c' -strokewidth 2 -draw "line 212,432 302,432" -draw "line 722,432 812,432" \
    -gravity northwest "$work/2_PreLoad.png"

# The emblem: a ring holding a delta-winged ship seen from above, with the
# short name beside it. It is drawn over the splash's own corner, so it sits
# seamlessly on the background.
"$convert" "$work/background.png" -crop 300x110+0+0 +repage \
    -fill none -stroke '#f0a93c' -strokewidth 3 -draw "circle 55,55 55,17" \
    -stroke none -fill '#e6eef7' -draw "polygon 55,26 78,76 55,66 32,76" \
    -fill '#4f9be8' -draw "polygon 55,40 64,62 55,58 46,62" \
    -font "$bold" -pointsize 30 -kerning 6 -fill '#e6eef7' -annotate +106+52 'MRV' \
    -font "$sans" -pointsize 13 -kerning 4 -fill '#f0a93c' -annotate +108+76 'ZOREVOZE' \
    "$work/2_PreLoadLogo.png"

# The loading screen: the same sky, dimmed, with a framed track for the
# progress animation (drawn at 101,505; 822 by 30 pixels).
"$convert" "$work/background.png" -fill '#000010' -colorize 35% \
    -font "$bold" -pointsize 44 -kerning 10 -fill '#e6eef7' -gravity north -annotate +0+380 'MEROVANE' \
    -font "$sans" -pointsize 22 -kerning 14 -fill '#f0a93c' -annotate +0+440 'PREPARING MISSION' \
    -gravity northwest -fill '#050a18' -stroke '#4f9be8' -strokewidth 2 -draw "rectangle 97,501 926,538" \
    "$work/2_LoadingBG.png"

# Palette PCX files; the 640x480 forms are the same pictures scaled down.
# Pure green means "transparent" to the engine: nudge it off the palette.
for name in 2_PreLoad 2_PreLoadLogo 2_LoadingBG; do
    small=${name#2_}
    "$convert" "$work/$name.png" -fill '#00fe00' -opaque '#00ff00' -colors 256 -type Palette "PCX:$out/$name.pcx"
    "$convert" "$work/$name.png" -resize 62.5% -fill '#00fe00' -opaque '#00ff00' -colors 256 -type Palette \
        "PCX:$out/$small.pcx"
done
