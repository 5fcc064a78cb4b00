#!/bin/sh
# The debriefing screen's award pictures and panels.
#
#   debrief.sh OUTDIR
#
# The award pictures are the decorations and insignia that medals.sh drew
# (run first), under the names the debriefing looks for, at both interface
# resolutions ("2_" in front at 1024x768): DebriefMedalNN for the medals,
# DebriefWings00/01 and DebriefCrest for the two medals with pictures of
# their own, DebriefRankNN (rank + 1) and DebriefBadgeNN (badge + 1). The
# panels are drawn here: the award background and the please-wait plate; the
# multiplayer background comes with the screen art (art/screens/debrief.ui).
set -eu
out=$1
convert=${CONVERT:-convert}
pcx="-colorspace sRGB -colors 256 -type Palette"

for prefix in "" "2_"; do
    for m in 00 01 02 03 04 05 06 07 08 09 10 11 12 14 15 16; do
        cp "$out/${prefix}medal$m.pcx" "$out/${prefix}DebriefMedal$m.pcx"
    done
    cp "$out/${prefix}medal13.pcx" "$out/${prefix}DebriefWings00.pcx"
    cp "$out/${prefix}medal13a.pcx" "$out/${prefix}DebriefWings01.pcx"
    cp "$out/${prefix}medal17.pcx" "$out/${prefix}DebriefCrest.pcx"
    for r in 0 1 2 3 4 5 6 7 8 9; do
        cp "$out/${prefix}rank0$r.pcx" "$out/${prefix}DebriefRank$(printf %.2d $((r + 1))).pcx"
    done
    b=1
    for m in 14 15 16; do
        cp "$out/${prefix}medal$m.pcx" "$out/${prefix}DebriefBadge$(printf %.2d $b).pcx"
        b=$((b + 1))
    done
done

# panel NAME W H: a dark plate with a lighter frame.
panel() {
    $convert -size "$2x$3" xc:'#141c26' -fill none -stroke '#5a6a80' -strokewidth 2 \
        -draw "rectangle 1,1 $(($2 - 2)),$(($3 - 2))" $pcx "PCX:$out/$1.pcx"
}
panel PleaseWait 336 46
panel 2_PleaseWait 538 74

# award NAME W H BUTTON X Y: the award panel, drawn only while an award is
# shown, with the Medals button's normal face (from the screen art) at its
# place on the screen, as the button shows only then.
award() {
    $convert -size "$2x$3" xc:'#141c26' -fill none -stroke '#5a6a80' -strokewidth 2 \
        -draw "rectangle 1,1 $(($2 - 2)),$(($3 - 2))" "$out/$4.pcx" -geometry "+$5+$6" -composite \
        $pcx "PCX:$out/$1.pcx"
}
award DebriefAward 226 140 DB_120000 202 100
award 2_DebriefAward 361 223 2_DB_120000 323 159
