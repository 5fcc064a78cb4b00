#!/bin/sh
# Speaks the voices of our campaign's missions from the missions' own texts,
# so that what is heard is what is shown: every voice whose name starts with
# "nw_" or "sm_" is read by espeak-ng from the text just before the line naming it,
# then made 22050 Hz mono by sox and encoded as Ogg Vorbis by oggenc.
#   - a briefing stage's "$voice:" speaks the stage text (OUTDIR/briefing);
#   - a debriefing stage's "$Voice:" speaks the stage text (OUTDIR/debriefing);
#   - a message's "+Wave Name:" speaks the message, band-limited like a radio
#     (OUTDIR/special).
# Voices of other names (tones made elsewhere) are left alone.
#
#   campaignvoices.sh OUTDIR MISSION...
set -eu
out=$1
shift
espeak=${ESPEAK:-espeak-ng}
sox=${SOX:-sox}
oggenc=${OGGENC:-oggenc}
mkdir -p "$out/briefing" "$out/debriefing" "$out/special"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each named voice's text into work/<folder>/<name>.txt.
mkdir -p "$work/briefing" "$work/debriefing" "$work/special"
for mission in "$@"; do
    awk -v dir="$work" '
        { sub(/\r$/, "") }
        /^\$multi_text/ || /^\$multi text/ || /^\$MessageNew:/ { inside = 1; text = ""; next }
        /^\$end_multi_text/ { inside = 0; next }
        inside { text = text $0 " "; next }
        /^\$voice:/ { folder = "briefing" }
        /^\$Voice:/ { folder = "debriefing" }
        /^\+Wave Name:/ { folder = "special" }
        /^\$voice:/ || /^\$Voice:/ || /^\+Wave Name:/ {
            name = $NF
            if (name ~ /^(nw|sm)_/) {
                file = dir "/" folder "/" name ".txt"
                print text > file
                close(file)
            }
        }
    ' "$mission"
done

for folder in briefing debriefing special; do
    for text in "$work/$folder"/*.txt; do
        [ -e "$text" ] || continue
        name=$(basename "$text" .txt)
        if [ "$folder" = special ]; then
            # The watch officer over the radio.
            "$espeak" -v en+m3 -s 160 -p 35 -w "$work/raw.wav" -f "$text"
            "$sox" -D -R "$work/raw.wav" -r 22050 -c 1 -b 16 -e signed-integer "$work/voice.wav" \
                highpass 300 lowpass 3400 gain -n -3
        else
            # The flight leader in the briefing room.
            "$espeak" -v en+m1 -s 150 -p 45 -w "$work/raw.wav" -f "$text"
            "$sox" -D -R "$work/raw.wav" -r 22050 -c 1 -b 16 -e signed-integer "$work/voice.wav" gain -n -3
        fi
        "$oggenc" -Q --serial 1 -q 1 -o "$out/$folder/$name" "$work/voice.wav"
    done
done
