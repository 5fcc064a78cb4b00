#!/bin/sh
# Draws the hull textures of the bundled ship models: plating in each
# maker's colours, cut into panels of several sizes with seams, rivet rows,
# worn and patched plates and the maker's stripe; dark metal for turrets,
# engines and guns; and tinted glass for canopies and bridge windows.
# The model renderer draws only textured faces through the graphics card, so
# every face of our ship models names one of these.
#
#   hulls.sh MAPSDIR
#
# Writes 8-bit palette PCX files (256x256) into MAPSDIR: hull_holmar,
# hull_kethra, hull_bomber, hull_support, hull_capital, hull_cargo,
# hull_dark and hull_glass. The panels are laid out by a seeded split of the
# square, so every build draws the same plates; the textures wrap round the
# lofted hulls, so seams on the edges meet their other side.
set -eu
maps=$1
convert=${CONVERT:-convert}
pcx="-colorspace sRGB +dither -colors 256 -type Palette"
size=256

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# panels SEED MIN: ImageMagick draw commands for a plate layout: the square
# split in turns along its longer side down to plates of about MIN pixels;
# each plate a faintly lighter or darker fill, a dark seam on its top and
# left edges with a light line inside it, and rivets along the seams of the
# larger plates.
panels() {
    awk -v seed="$1" -v min="$2" -v size="$size" 'BEGIN {
        srand(seed)
        n = 1; x[1] = 0; y[1] = 0; w[1] = size; h[1] = size
        done = 0
        while (done < n) {
            done++
            i = done
            if (w[i] <= min && h[i] <= min) continue
            if (w[i] >= h[i]) {
                cut = int(w[i] * (0.3 + 0.4 * rand()))
                n++; x[n] = x[i] + cut; y[n] = y[i]; w[n] = w[i] - cut; h[n] = h[i]
                w[i] = cut
            } else {
                cut = int(h[i] * (0.3 + 0.4 * rand()))
                n++; x[n] = x[i]; y[n] = y[i] + cut; w[n] = w[i]; h[n] = h[i] - cut
                h[i] = cut
            }
            done = i - 1
        }
        for (i = 1; i <= n; i++) {
            r = rand()
            if (r < 0.3) shade = "rgba(0,0,0,0.10)"
            else if (r < 0.55) shade = "rgba(255,255,255,0.07)"
            else if (r < 0.62) shade = "rgba(0,0,0,0.22)"
            else shade = ""
            x1 = x[i] + w[i] - 1; y1 = y[i] + h[i] - 1
            if (shade != "")
                printf "fill %s rectangle %d,%d %d,%d ", shade, x[i], y[i], x1, y1
            printf "fill rgba(10,12,16,0.75) rectangle %d,%d %d,%d rectangle %d,%d %d,%d ", x[i], y[i], x1, y[i], x[i], y[i], x[i], y1
            printf "fill rgba(255,255,255,0.18) rectangle %d,%d %d,%d rectangle %d,%d %d,%d ", x[i] + 1, y[i] + 1, x1, y[i] + 1, x[i] + 1, y[i] + 1, x[i] + 1, y1
            if (w[i] >= 24 && h[i] >= 24) {
                for (k = x[i] + 6; k < x1 - 3; k += 8)
                    printf "fill rgba(20,22,26,0.6) rectangle %d,%d %d,%d ", k, y[i] + 4, k + 1, y[i] + 5
                for (k = y[i] + 6; k < y1 - 3; k += 8)
                    printf "fill rgba(20,22,26,0.6) rectangle %d,%d %d,%d ", x[i] + 4, k, x[i] + 5, k + 1
            }
        }
    }'
}

# plating NAME TINT MIN SEED STRIPE: the maker's plating; STRIPE is extra
# draw commands in the maker's marking colour (may be empty).
plating() {
    name=$1 tint=$2 min=$3 seed=$4 stripe=$5
    "$convert" -size ${size}x${size} xc:gray80 -seed "$seed" +noise Gaussian -blur 0x1.2 -colorspace Gray \
        -level 30%,100% -colorspace sRGB \( -size ${size}x${size} xc:"$tint" \) -compose Multiply -composite \
        "$work/base.png"
    # Grime: large soft blotches, darker towards the bottom of the square.
    "$convert" -size ${size}x${size} xc:gray50 -seed $((seed + 100)) +noise Random -blur 0x14 -colorspace Gray \
        -auto-level +level 78%,100% \( -size ${size}x${size} gradient:white-gray85 \) -compose Multiply -composite \
        "$work/grime.png"
    # shellcheck disable=SC2046 # one word per draw command
    "$convert" "$work/base.png" "$work/grime.png" -compose Multiply -composite \
        -draw "$(panels "$seed" "$min") $stripe" $pcx "PCX:$maps/$name.pcx"
}

plating hull_holmar '#a6b6cc' 40 21 "fill #2c5aa0 rectangle 0,112 255,121 fill #e8ecf0 rectangle 0,123 255,126"
plating hull_kethra '#c4846a' 40 22 "fill #701c18 polygon 0,96 64,128 0,160 fill #701c18 polygon 128,96 192,128 128,160"
plating hull_bomber '#a8b092' 48 23 "fill #3a4a26 rectangle 0,100 255,115 fill #d8c040 rectangle 0,117 255,120"
plating hull_support '#d4bc76' 48 24 "fill #2a2a2a rectangle 0,120 255,135 fill #2a2a2a polygon 0,120 16,120 0,135"
plating hull_capital '#aab0bc' 28 25 "fill #3a4a66 rectangle 0,60 255,66 fill #3a4a66 rectangle 0,190 255,196"
plating hull_cargo '#d89048' 64 26 "fill #303030 rectangle 0,0 255,7 fill #303030 rectangle 0,248 255,255"
plating hull_dark '#60646e' 24 27 ""

# Glass: a deep blue pane with the sky's sheen and a bright streak.
"$convert" -size ${size}x${size} gradient:'#5a86b8'-'#0a1424' \
    \( -size ${size}x${size} xc:none -fill 'rgba(255,255,255,0.35)' -draw "polygon 40,0 90,0 40,255 0,255" \
       -blur 0x6 \) -compose Over -composite \
    -fill 'rgba(20,30,40,0.8)' -draw "rectangle 0,0 255,5 rectangle 126,0 129,255" \
    $pcx "PCX:$maps/hull_glass.pcx"
