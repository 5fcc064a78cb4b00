#!/bin/sh
# Draws our main hall, the observation deck of a station, at both interface
# resolutions, with the pictures around it:
#
#   mainhall.sh INTERFACE_DIR FRAMES_DIR
#
# INTERFACE_DIR gets:
#   MainHall1.pcx / 2_MainHall1.pcx        the deck: a long window on the
#       stars, three doors (barracks, ready room, tech room), the options
#       console, the campaign map table, the comms desk, the exit hatch, the
#       network terminal and the skill dial, each with its name;
#   TrainingMenu.pcx / 2_TrainingMenu.pcx  the training menu's picture;
#   palette01.pcx                          the interface palette (16 x 16
#       swatches, one per palette entry).
# FRAMES_DIR gets the frames of the animations, for anigen (PPM, several
# frames a file), each also with the "2_" prefix:
#   hall_door0 .. hall_door6  one per region 0 to 6, eight frames, closed to
#       open: two panels slide apart over a lit opening;
#   hall_beacon               a red beacon that flares and fades (six frames);
#   hall_radar                a radar sweep, one turn in twelve frames.
# Pure green (0, 255, 0) is the animations' transparent colour.
#
# Positions are written in 640x480 pixels and scaled by 1.6 for 1024x768;
# every one is a multiple of 5, so both sizes are exact. The region masks
# are drawn by uiart from art/screens/mainhall.ui with the same rectangles.
set -eu
out=$1
frames=$2
convert=${CONVERT:-convert}
font=${DEJAVU_DIR:-/usr/share/fonts/truetype/dejavu}/DejaVuSans-Bold.ttf
mkdir -p "$out" "$frames"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Region rectangles (x y w h) in 640x480 pixels; the door animations cover
# them exactly.
R0="520 360 90 70"    # exit hatch
R1="40 150 90 190"    # barracks door
R2="200 130 110 210"  # ready room door
R3="360 150 90 190"   # tech room door
R4="500 200 90 120"   # options console
R5="150 370 150 50"   # campaign map table
R6="330 370 110 50"   # comms desk
R10="470 40 60 40"    # network terminal
R13="560 40 50 40"    # skill dial
R8="30 40 100 60"     # training range hatch

pcx() {
    file=$1
    shift
    "$convert" "$@" +dither -colors 128 -type Palette "PCX:$file"
}

# s V: V scaled to the current resolution (tenths in $S).
s() {
    echo $(( $1 * S / 10 ))
}

# rect X Y W H: the ImageMagick rectangle of a region, scaled.
rect() {
    echo "$(s "$1"),$(s "$2") $(( $(s "$1") + $(s "$3") - 1 )),$(( $(s "$2") + $(s "$4") - 1 ))"
}

background() {
    name=$1
    W=$(s 640) H=$(s 480)
    pt=$(s 11)
    # Stars in the window: fixed points, so every build draws the same sky.
    stars=""
    for star in 170,35 190,80 215,50 240,95 262,30 281,66 300,42 322,88 345,58 366,27 389,74 402,99 425,45 448,84 466,33 478,62 \
             158,60 205,98 233,28 274,92 309,70 337,34 358,96 381,49 412,71 439,29 457,57; do
        x=${star%,*} y=${star#*,}
        stars="$stars circle $(s "$x"),$(s "$y") $(( $(s "$x") + 1 )),$(s "$y")"
    done
    "$convert" -size "${W}x${H}" gradient:'#1a2436'-'#070b14' \
        -fill '#121a28' -draw "polygon 0,$(s 340) $W,$(s 340) $W,$H 0,$H" \
        -stroke '#1f2a3c' -draw "line 0,$(s 380) $W,$(s 380)" -draw "line 0,$(s 430) $W,$(s 430)" \
        -draw "line $(s 160),$(s 340) $(s 60),$H" -draw "line $(s 480),$(s 340) $(s 580),$H" \
        -draw "line $(s 320),$(s 340) $(s 320),$H" \
        -stroke '#6a7a92' -strokewidth "$(s 3)" -fill '#02040a' -draw "rectangle $(s 150),$(s 20) $(s 490),$(s 110)" \
        -strokewidth 1 -stroke none -fill '#e8eefc' -draw "$stars" \
        -fill '#3a4a66' -draw "circle $(s 430),$(s 75) $(s 452),$(s 75)" \
        -fill '#55688a' -draw "circle $(s 424),$(s 70) $(s 436),$(s 70)" \
        -stroke '#6a7a92' -draw "line $(s 263),$(s 20) $(s 263),$(s 110)" -draw "line $(s 376),$(s 20) $(s 376),$(s 110)" \
        "$work/base.png"
    "$convert" "$work/base.png" \
        -stroke '#8a9ab4' -strokewidth "$(s 2)" -fill '#26344a' \
        -draw "rectangle $(rect $R1)" -draw "rectangle $(rect $R2)" -draw "rectangle $(rect $R3)" \
        -fill '#184a5e' -draw "rectangle $(rect $R4)" \
        -fill '#1e3e2e' -draw "rectangle $(rect $R5)" \
        -fill '#3a2448' -draw "rectangle $(rect $R6)" \
        -fill '#5a2818' -draw "rectangle $(rect $R0)" \
        -fill '#34341a' -draw "rectangle $(rect $R10)" \
        -fill '#2a3a1e' -draw "rectangle $(rect $R8)" \
        -fill '#3c3c14' -draw "circle $(s 585),$(s 60) $(s 603),$(s 60)" \
        -stroke '#3aa0c8' -strokewidth 1 -fill none \
        -draw "rectangle $(s 510),$(s 215) $(s 580),$(s 265)" \
        -stroke '#4a8a5a' -draw "line $(s 165),$(s 385) $(s 285),$(s 385)" -draw "line $(s 225),$(s 375) $(s 225),$(s 415)" \
        -stroke '#c07040' -draw "line $(s 545),$(s 395) $(s 585),$(s 395)" \
        -stroke '#e0d060' -draw "line $(s 585),$(s 60) $(s 597),$(s 48)" \
        -stroke none -fill '#c8d4e8' -font "$font" -pointsize "$pt" -gravity NorthWest \
        -annotate "+$(s 52)+$(s 133)" 'BARRACKS' \
        -annotate "+$(s 215)+$(s 113)" 'READY ROOM' \
        -annotate "+$(s 368)+$(s 133)" 'TECH ROOM' \
        -annotate "+$(s 515)+$(s 183)" 'OPTIONS' \
        -annotate "+$(s 185)+$(s 353)" 'CAMPAIGNS' \
        -annotate "+$(s 355)+$(s 353)" 'COMMS' \
        -annotate "+$(s 548)+$(s 343)" 'EXIT' \
        -annotate "+$(s 486)+$(s 84)" 'NET' \
        -annotate "+$(s 564)+$(s 84)" 'SKILL' \
        -annotate "+$(s 44)+$(s 64)" 'TRAINING' \
        "$work/deck.png"
    pcx "$out/$name.pcx" "$work/deck.png"
}

# door NAME X Y W H LIT: eight frames, the panels sliding apart over the
# opening's light.
door() {
    name=$1 w=$(s "$4") h=$(s "$5") lit=$6
    list=""
    k=0
    while [ $k -lt 8 ]; do
        half=$(( w / 2 * (7 - k) / 7 ))
        f="$work/door$k.png"
        if [ $half -gt 0 ]; then
            "$convert" -size "${w}x${h}" gradient:"$lit"-'#101820' \
                -fill '#3c4c66' -stroke '#9aaac4' \
                -draw "rectangle 0,0 $((half - 1)),$((h - 1))" \
                -draw "rectangle $((w - half)),0 $((w - 1)),$((h - 1))" \
                "$f"
        else
            "$convert" -size "${w}x${h}" gradient:"$lit"-'#101820' "$f"
        fi
        list="$list $f"
        k=$((k + 1))
    done
    # shellcheck disable=SC2086 # one word per frame file
    "$convert" $list -depth 8 "PPM:$frames/$name.ppm"
}

beacon() {
    name=$1 d=$(s 20)
    list=""
    for r in 2 4 7 9 6 3; do
        f="$work/beacon$r.png"
        rr=$(s "$r")
        c=$(( d / 2 ))
        "$convert" -size "${d}x${d}" xc:'#00ff00' -fill '#ff3020' -draw "circle $c,$c $((c + rr)),$c" "$f"
        list="$list $f"
    done
    # shellcheck disable=SC2086
    "$convert" $list -depth 8 "PPM:$frames/$name.ppm"
}

radar() {
    name=$1 d=$(s 60)
    c=$(( d / 2 ))
    list=""
    k=0
    while [ $k -lt 12 ]; do
        f="$work/radar$k.png"
        angle=$(( k * 30 ))
        "$convert" -size "${d}x${d}" xc:'#00ff00' -fill '#0a2a1a' -stroke '#30c070' \
            -draw "circle $c,$c $((d - 2)),$c" -draw "circle $c,$c $((c + c / 2)),$c" \
            -stroke '#a0ffc0' -draw "push graphic-context translate $c,$c rotate $angle line 0,0 $((c - 2)),0 pop graphic-context" \
            "$f"
        list="$list $f"
        k=$((k + 1))
    done
    # shellcheck disable=SC2086
    "$convert" $list -depth 8 "PPM:$frames/$name.ppm"
}

training() {
    name=$1
    W=$(s 640) H=$(s 480)
    "$convert" -size "${W}x${H}" gradient:'#20303a'-'#0a1014' \
        -stroke '#7090a0' -strokewidth "$(s 2)" -fill '#1a2a34' \
        -draw "rectangle $(s 60),$(s 100) $(s 280),$(s 180)" \
        -draw "rectangle $(s 60),$(s 220) $(s 280),$(s 300)" \
        -fill '#3a2020' -draw "rectangle $(s 60),$(s 380) $(s 200),$(s 430)" \
        -stroke none -fill '#d0e0e8' -font "$font" -pointsize "$(s 14)" \
        -annotate "+$(s 60)+$(s 70)" 'TRAINING' \
        -pointsize "$(s 11)" \
        -annotate "+$(s 80)+$(s 145)" 'Basic flight drills' \
        -annotate "+$(s 80)+$(s 265)" 'Weapons drills' \
        -annotate "+$(s 80)+$(s 410)" 'Back to the deck' \
        "$work/training.png"
    pcx "$out/$name.pcx" "$work/training.png"
}

for S in 10 16; do
    if [ $S = 16 ]; then p=2_; else p=; fi
    background "${p}MainHall1"
    training "${p}TrainingMenu"
    door "${p}hall_door0" $R0 '#ff9a60'
    door "${p}hall_door1" $R1 '#c0d8ff'
    door "${p}hall_door2" $R2 '#fff0c0'
    door "${p}hall_door3" $R3 '#c0ffe0'
    door "${p}hall_door4" $R4 '#80e0ff'
    door "${p}hall_door5" $R5 '#a0ffa0'
    door "${p}hall_door6" $R6 '#e0a0ff'
    beacon "${p}hall_beacon"
    radar "${p}hall_radar"
done

# The interface palette: one swatch per entry, a ramp of hues and greys.
"$convert" -size 16x16 xc: -channel R -fx 'i/15' -channel G -fx 'j/15' -channel B -fx '(15-i)/15*0.6+0.2' \
    +channel -scale 64x64 -type Palette "PCX:$out/palette01.pcx"
