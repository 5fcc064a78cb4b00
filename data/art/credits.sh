#!/bin/sh
# Draws the credits screen's slide show: pictures CrIm00 .. CrIm45 at
# 640x480 (394x286) and 2_CrIm00 .. 2_CrIm45 at 1024x768 (629x455), 8-bit
# palette PCX. Each is a night scene of our own composed by ImageMagick from
# one of six kinds, with its own colours, seed and caption:
#   0 a planet with its moon over the stars,   1 a nebula cloud,
#   2 a fighter wing crossing a planet's limb, 3 the fuel depot at dusk,
#   4 a burst in the dark,                     5 first light over a horizon.
#
#   credits.sh INTERFACE_DIR FIRST LAST
set -eu
out=$1 first=$2 last=$3
convert=${CONVERT:-convert}
font="${DEJAVU_DIR:-/usr/share/fonts/truetype/dejavu}/DejaVuSans.ttf"
W=629 H=455

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sky colours (top, bottom) and an accent, one line per palette.
palettes="#02040c #10204a #c87832
#06020c #3a1040 #48a0c8
#010806 #0c3424 #e0d070
#080808 #2a2a40 #d04040
#020610 #183858 #f0a050
#0a0404 #401810 #70b0ff
#000000 #101830 #a0ffa0
#04020a #281848 #ffd080"

captions="Alpha wing, outbound|The Warden on the picket line|Depot 1 at dusk|Raiders on the border|\
Night watch|The long patrol|First light|The outer buoys|A drifter in the dark|The strike|\
Recalled|Holding the line|Green lasers|Hornets away|The Kestrel|The Heron|The Mallard|\
The Bastion|The Ferry|The Coffer|Home port|Beyond the beacons|Quiet sector|\
Border line|Fuel for the line|Running lights|Cold stars|Old nebula|Wingmen|Escort duty|\
Jump point|Far moon|Burn out|Silent running|Sensor ghost|Turning home|Last watch|\
Relief flight|Dawn patrol|High guard|Low orbit|Slow convoy|Edge of the field|\
Signal fire|The squadron|See you out there"

stars() {
    # $1 seed: sixty stars of two sizes spread by the seed.
    s=$1 list=""
    k=0
    while [ $k -lt 60 ]; do
        s=$(((s * 1103515245 + 12345) % 2147483648))
        x=$((s % W))
        s=$(((s * 1103515245 + 12345) % 2147483648))
        y=$((s % H))
        if [ $((k % 7)) -eq 0 ]; then
            list="$list circle $x,$y $((x + 1)),$y"
        else
            list="$list point $x,$y"
        fi
        k=$((k + 1))
    done
    echo "$list"
}

# A Kestrel seen from above at (x, y), size s, heading right and up a little.
kestrel() {
    x=$1 y=$2 s=$3
    echo "polygon $((x + 3 * s)),$y $((x - 2 * s)),$((y - 2 * s)) $((x - s)),$y $((x - 2 * s)),$((y + 2 * s))"
}

i=$first
while [ "$i" -le "$last" ]; do
    n=$(printf %02d "$i")
    kind=$((i % 6))
    p=$(((i * 5 + i / 6) % 8 + 1))
    set -- $(echo "$palettes" | sed -n "${p}p")
    top=$1 bottom=$2 accent=$3
    caption=$(echo "$captions" | cut -d'|' -f$((i + 1)))
    seed=$((i * 7919 + 13))
    sky="$work/sky.png"
    "$convert" -size ${W}x${H} gradient:"$top"-"$bottom" -fill white -draw "$(stars $seed)" "$sky"
    case $kind in
    0)
        r=$((90 + i % 5 * 14)) cx=$((200 + i * 37 % 240)) cy=$((180 + i * 23 % 120))
        "$convert" "$sky" -fill "$accent" -draw "circle $cx,$cy $((cx + r)),$cy" \
            -fill "${bottom}d0" -draw "circle $((cx + r / 3)),$((cy - r / 4)) $((cx + r + r / 3)),$((cy - r / 4))" \
            -fill "#d8d8e0" -draw "circle $((cx + r + 60)),$((cy - r / 2)) $((cx + r + 72)),$((cy - r / 2))" \
            -fill none -stroke "$accent" -strokewidth 3 \
            -draw "ellipse $cx,$cy $((r * 3 / 2)),$((r / 4)) 0,180" "$work/pic.png"
        ;;
    1)
        "$convert" -size ${W}x${H} -seed $seed plasma:"$accent"-"$bottom" -blur 0x14 -modulate 45,110 \
            "$sky" -compose Screen -composite "$work/pic.png"
        ;;
    2)
        ships=""
        k=0
        while [ $k -lt 3 ]; do
            ships="$ships $(kestrel $((180 + k * 70 + i % 4 * 20)) $((150 + k * 40 - i % 3 * 15)) $((8 + i % 3)))"
            k=$((k + 1))
        done
        "$convert" "$sky" -fill "$accent" -draw "circle $((W / 2)),$((H + 900)) $((W / 2)),$((H - 110))" \
            -fill "$bottom" -draw "circle $((W / 2)),$((H + 910)) $((W / 2)),$((H - 95))" \
            -fill "#c0c4d0" -stroke "#ffffff" -draw "$ships" \
            -stroke none -fill "#60a0ff" -draw "circle 160,150 163,150" "$work/pic.png"
        ;;
    3)
        bx=$((160 + i % 7 * 30)) by=$((200 + i % 4 * 20))
        "$convert" "$sky" -fill "#5a4430" -stroke "#a08060" \
            -draw "rectangle $bx,$by $((bx + 220)),$((by + 60))" \
            -draw "rectangle $((bx + 40)),$((by - 40)) $((bx + 90)),$by" \
            -draw "rectangle $((bx + 130)),$((by + 60)) $((bx + 180)),$((by + 110))" \
            -stroke none -fill "$accent" \
            -draw "circle $((bx + 10)),$((by + 10)) $((bx + 14)),$((by + 10))" \
            -draw "circle $((bx + 210)),$((by + 50)) $((bx + 214)),$((by + 50))" \
            -fill "#ffe0a0" -draw "circle $((W - 90)),70 $((W - 60)),70" "$work/pic.png"
        ;;
    4)
        cx=$((250 + i * 41 % 180)) cy=$((170 + i * 29 % 120))
        "$convert" "$sky" \( -size 300x300 radial-gradient:"#fff8e0"-none -fill "$accent" -colorize 35 \) \
            -geometry +$((cx - 150))+$((cy - 150)) -compose Screen -composite \
            -stroke "$accent" -strokewidth 2 \
            -draw "line $((cx - 200)),$cy $((cx + 200)),$cy line $cx,$((cy - 140)) $cx,$((cy + 140))" \
            -draw "line $((cx - 110)),$((cy - 110)) $((cx + 110)),$((cy + 110))" "$work/pic.png"
        ;;
    5)
        hy=$((300 + i % 5 * 15))
        "$convert" "$sky" \( -size ${W}x160 radial-gradient:"$accent"-none \) -geometry +0+$((hy - 80)) \
            -compose Screen -composite -compose Over \
            -fill "#02030a" -draw "ellipse $((W / 2)),$((hy + 700)) 900,700 0,360" \
            -fill "#fff0c0" -draw "circle $((W / 2 + i % 9 * 20 - 80)),$hy $((W / 2 + i % 9 * 20 - 70)),$hy" \
            "$work/pic.png"
        ;;
    esac
    # The caption in the lower left corner, on a dark plate.
    "$convert" "$work/pic.png" -fill "#00000090" -draw "rectangle 12,$((H - 40)) $((24 + ${#caption} * 11)),$((H - 12))" \
        -font "$font" -pointsize 17 -fill "#e8e8f0" -annotate +20+$((H - 19)) "$caption" \
        -fill none -stroke "$accent" -strokewidth 2 -draw "rectangle 1,1 $((W - 2)),$((H - 2))" "$work/big.png"
    "$convert" "$work/big.png" -colorspace sRGB -colors 200 -type Palette "PCX:$out/2_CrIm$n.pcx"
    "$convert" "$work/big.png" -resize 394x286! -colorspace sRGB -colors 200 -type Palette "PCX:$out/CrIm$n.pcx"
    i=$((i + 1))
done
