#!/bin/sh
# Draws our main hall, the observation deck of a station, at both interface
# resolutions, with the pictures around it:
#
#   mainhall.sh INTERFACE_DIR FRAMES_DIR
#
# The deck is rendered by POV-Ray from our scene art/mainhall/deck.pov at
# 1024x768 and scaled to 640x480; the room names are printed on it as lit
# signs. INTERFACE_DIR gets:
#   MainHall1.pcx / 2_MainHall1.pcx        the deck: a long window on the
#       stars and a planet, three doors (barracks, ready room, tech room),
#       the options console, the campaign map table, the comms desk, the
#       exit hatch in the floor, the network terminal, the skill dial and
#       the training range hatch (a lit panel on the wall);
#   TrainingMenu.pcx / 2_TrainingMenu.pcx  the training menu's picture;
#   palette01.pcx                          the interface palette (16 x 16
#       swatches, one per palette entry).
# FRAMES_DIR gets the frames of the animations, for anigen (PPM, several
# frames a file), each also with the "2_" prefix:
#   hall_door0 .. hall_door6  one per region 0 to 6, six frames, closed to
#       open, rendered from the same scene with that door or device opened
#       step by step (the doors slide apart, the hatch opens over the lift's
#       light, the console, map table and comms screens wake);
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
povray=${POVRAY:-povray}
scene=$(dirname "$0")/mainhall/deck.pov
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
# Door frames after the closed one.
LAST_STEP=5

pcx() {
    file=$1
    shift
    "$convert" "$@" +dither -colors 256 -type Palette "PCX:$file"
}

# s V: V scaled to the current resolution (tenths in $S).
s() {
    echo $(( $1 * S / 10 ))
}

# pov OUT [OPTIONS]: the deck traced at 1024x768 at modest quality
# (adaptive anti-aliasing, no radiosity), so that the build stays quick.
pov() {
    o=$1
    shift
    "$povray" "+I$scene" "+O$o" +W1024 +H768 +A0.3 +R2 -D -V +FN "$@" >"$o.log" 2>&1 || { cat "$o.log" >&2; return 1; }
}

# px V: a 640x480 value in 1024x768 pixels.
px() {
    echo $(( $1 * 16 / 10 ))
}

# The deck closed, and every door's steps: a run per door traces the steps
# of its region only (the animation clock opens it), all runs at once, as
# each spends most of its time starting up.
pov "$work/deck_raw.png" &
pids=$!
# trace N X Y W H
trace() {
    pov "$work/door$1_.png" "Declare=OpenDoor=$1" +KFI1 "+KFF$LAST_STEP" \
        "+KI$(awk -v n="$LAST_STEP" 'BEGIN { printf "%.4f", 1 / n }')" +KF1 \
        "+SC$(( $(px "$2") + 1 ))" "+EC$(px $(( $2 + $4 )))" "+SR$(( $(px "$3") + 1 ))" "+ER$(px $(( $3 + $5 )))"
}
trace 0 $R0 & pids="$pids $!"
trace 1 $R1 & pids="$pids $!"
trace 2 $R2 & pids="$pids $!"
trace 3 $R3 & pids="$pids $!"
trace 4 $R4 & pids="$pids $!"
trace 5 $R5 & pids="$pids $!"
trace 6 $R6 & pids="$pids $!"
for pid in $pids; do
    wait "$pid"
done

# The room names as lit signs on a layer of their own (1024x768), above or
# below what they name.
S=16
"$convert" -size 1024x768 xc:none -font "$font" -pointsize "$(s 9)" -stroke none \
    -fill '#0a1018c0' -draw "roundrectangle $(s 52),$(s 134) $(s 118),$(s 146) 4,4" \
    -draw "roundrectangle $(s 222),$(s 119) $(s 288),$(s 129) 4,4" \
    -draw "roundrectangle $(s 372),$(s 134) $(s 438),$(s 146) 4,4" \
    -draw "roundrectangle $(s 512),$(s 186) $(s 578),$(s 198) 4,4" \
    -draw "roundrectangle $(s 186),$(s 424) $(s 264),$(s 436) 4,4" \
    -draw "roundrectangle $(s 355),$(s 424) $(s 415),$(s 436) 4,4" \
    -draw "roundrectangle $(s 475),$(s 84) $(s 525),$(s 96) 4,4" \
    -draw "roundrectangle $(s 560),$(s 84) $(s 610),$(s 96) 4,4" \
    -fill '#16241ae0' -stroke '#5a9a6a' -strokewidth 2 \
    -draw "roundrectangle $(s 31),$(s 41) $(s 128),$(s 98) 6,6" \
    -stroke '#3a6a4a' -strokewidth 1 -fill none \
    -draw "rectangle $(s 40),$(s 74) $(s 119),$(s 92)" \
    -draw "line $(s 60),$(s 74) $(s 60),$(s 92)" -draw "line $(s 80),$(s 74) $(s 80),$(s 92)" \
    -draw "line $(s 100),$(s 74) $(s 100),$(s 92)" -draw "line $(s 40),$(s 83) $(s 119),$(s 83)" \
    -fill '#c0ffc8' -stroke none -draw "circle $(s 70),$(s 83) $(s 72),$(s 83)" \
    -fill '#9cc8f0' -gravity NorthWest \
    -annotate "+$(s 60)+$(s 135)" 'BARRACKS' \
    -annotate "+$(s 226)+$(s 119)" 'READY ROOM' \
    -annotate "+$(s 375)+$(s 135)" 'TECH ROOM' \
    -annotate "+$(s 522)+$(s 187)" 'OPTIONS' \
    -annotate "+$(s 190)+$(s 425)" 'CAMPAIGNS' \
    -annotate "+$(s 363)+$(s 425)" 'COMMS' \
    -annotate "+$(s 490)+$(s 85)" 'NET' \
    -annotate "+$(s 569)+$(s 85)" 'SKILL' \
    -fill '#a0e8b0' -annotate "+$(s 45)+$(s 52)" 'TRAINING' \
    -fill '#ffb070' -annotate "+$(s 554)+$(s 432)" 'EXIT' \
    "$work/signs.png"

# The deck at both sizes.
"$convert" "$work/deck_raw.png" "$work/signs.png" -composite "$work/deck.png"
pcx "$out/2_MainHall1.pcx" "$work/deck.png"
"$convert" "$work/deck.png" -filter Lanczos -resize 640x480 "$work/deck_640.png"
pcx "$out/MainHall1.pcx" "$work/deck_640.png"

# door N X Y W H: region N's frames at both sizes: each traced step laid
# into the closed picture under the signs and cut out (at 640x480 after
# the whole picture is scaled, so that the frames meet the background
# exactly).
door() {
    n=$1
    geo="$(px "$4")x$(px "$5")+$(px "$2")+$(px "$3")"
    list="$work/f2_0.png"
    list640="$work/f1_0.png"
    "$convert" "$work/deck.png" -crop "$geo" +repage "$work/f2_0.png"
    "$convert" "$work/deck_640.png" -crop "$4x$5+$2+$3" +repage "$work/f1_0.png"
    k=1
    while [ $k -le $LAST_STEP ]; do
        "$convert" "$work/deck_raw.png" \( "$work/door${n}_$k.png" -crop "$geo" \) -geometry "+$(px "$2")+$(px "$3")" \
            -composite "$work/signs.png" -composite \( +clone -crop "$geo" +repage -write "$work/f2_$k.png" +delete \) \
            -filter Lanczos -resize 640x480 -crop "$4x$5+$2+$3" +repage "$work/f1_$k.png"
        list="$list $work/f2_$k.png"
        list640="$list640 $work/f1_$k.png"
        k=$((k + 1))
    done
    # shellcheck disable=SC2086 # one word per frame file
    "$convert" $list -depth 8 "PPM:$frames/2_hall_door$n.ppm"
    # shellcheck disable=SC2086
    "$convert" $list640 -depth 8 "PPM:$frames/hall_door$n.ppm"
}

door 0 $R0
door 1 $R1
door 2 $R2
door 3 $R3
door 4 $R4
door 5 $R5
door 6 $R6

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
    training "${p}TrainingMenu"
    beacon "${p}hall_beacon"
    radar "${p}hall_radar"
done

# The interface palette: one swatch per entry, a ramp of hues and greys.
"$convert" -size 16x16 xc: -channel R -fx 'i/15' -channel G -fx 'j/15' -channel B -fx '(15-i)/15*0.6+0.2' \
    +channel -scale 64x64 -type Palette "PCX:$out/palette01.pcx"
