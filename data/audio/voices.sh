#!/bin/sh
# Speaks the promotion and badge voices from the texts of our own tables:
# espeak-ng reads each "$Promotion Text:" of rank.tbl (promo00.wav and on,
# one per rank in file order) and of the badges in medals.tbl (the voice
# file the badge names), and sox turns the speech into 22050 Hz 16-bit mono.
#
#   voices.sh TABLESDIR OUTDIR
set -eu
tables=$1
out=$2
espeak=${ESPEAK:-espeak-ng}
sox=${SOX:-sox}
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# say NAME TEXTFILE
say() {
    "$espeak" -v en -s 150 -w "$work/raw.wav" -f "$2"
    "$sox" -D -R "$work/raw.wav" -r 22050 -c 1 -b 16 -e signed-integer "$out/$1"
}

# Each promotion text of rank.tbl into promoNN.txt.
awk -v dir="$work" '
    /^\$Promotion Text:/ { inside = 1; file = sprintf("%s/promo%02d.txt", dir, n++); next }
    /^\$end_multi_text/ { inside = 0; next }
    inside { print > file }
' "$tables/rank.tbl"
for text in "$work"/promo*.txt; do
    name=$(basename "$text" .txt)
    say "$name.wav" "$text"
done

# Each badge's text into the voice file it names.
awk -v dir="$work" '
    /^\$Wavefile/ { voice = $NF; next }
    /^\$Promotion Text:/ { inside = 1; file = dir "/" voice ".txt"; next }
    /^\$end_multi_text/ { inside = 0; next }
    /^\$Name:/ { voice = "" }
    inside && voice != "" { print > file }
' "$tables/medals.tbl"
for text in "$work"/badge*.wav.txt; do
    [ -e "$text" ] || continue
    name=$(basename "$text" .txt)
    say "$name" "$text"
done
