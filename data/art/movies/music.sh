#!/bin/sh
# Writes the music of a movie of ours with sox: a slow pad of chords (three
# sines each, with a gentle tremolo) under a plucked tune, in a little room.
#
#   music.sh OUT.wav RATE CHORD_SECONDS "CHORDS" NOTE_SECONDS "TUNE"
#
# CHORDS are groups of three notes joined by "+" ("A3+C4+E4 F3+A3+C4"), TUNE
# single notes or "-" for a rest ("E5 D5 - C5"); notes as sox names them.
# The result is mono 16-bit at RATE, as long as the chords.
set -eu
out=$1 rate=$2 chord_time=$3 chords=$4 note_time=$5 tune=$6
sox=${SOX:-sox}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fmt="-r $rate -c 1 -b 16 -e signed-integer"

# shellcheck disable=SC2086 # $fmt holds several options
i=0
pads=""
for chord in $chords; do
    notes=$(echo "$chord" | tr '+' ' ')
    parts=""
    n=0
    for note in $notes; do
        "$sox" -D -R -n $fmt "$work/p$i-$n.wav" synth "$chord_time" sine "$note" fade q 0.6 "$chord_time" 0.8 vol 0.22
        parts="$parts $work/p$i-$n.wav"
        n=$((n + 1))
    done
    "$sox" -D -R -m $parts "$work/pad$i.wav" tremolo 0.5 20
    pads="$pads $work/pad$i.wav"
    i=$((i + 1))
done
"$sox" -D -R $pads "$work/pads.wav"

i=0
notes=""
for note in $tune; do
    if [ "$note" = "-" ]; then
        "$sox" -D -R -n $fmt "$work/n$i.wav" trim 0 "$note_time"
    else
        "$sox" -D -R -n $fmt "$work/n$i.wav" synth "$note_time" pluck "$note" fade 0 "$note_time" 0.1 vol 0.5
    fi
    notes="$notes $work/n$i.wav"
    i=$((i + 1))
done
"$sox" -D -R $notes "$work/tune.wav"

length=$("$sox" --i -D "$work/pads.wav")
"$sox" -V1 -D -R -m "$work/pads.wav" "$work/tune.wav" $fmt "$out" reverb 40 trim 0 "$length" fade t 1 "$length" 1.5 norm -3
