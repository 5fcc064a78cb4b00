#!/bin/sh
# Makes the stage voices of our first mission's briefings: tones of known
# length (sox), encoded as Ogg Vorbis (oggenc).
#
#   briefvoices.sh OUTDIR
# OUTDIR/briefing gets picket_brief2.ogg (1.5 s, the briefing's second
# stage) and alert_orders.ogg (1.2 s, the orders of the campaign's red
# alert); OUTDIR/command_briefings gets picket_cb1.ogg (1 s, the command briefing's
# first stage); OUTDIR/debriefing gets picket_debrief1.ogg (2 s, the
# debriefing's first stage) and fallback_debrief1.ogg (2 s at 620 Hz, far from
# every music track, the debriefing of the campaign's last mission).
set -eu
out=$1
sox=${SOX:-sox}
oggenc=${OGGENC:-oggenc}
mkdir -p "$out/briefing" "$out/command_briefings" "$out/debriefing"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# voice FILE SECONDS FREQ: a tone rising and falling like a voice.
voice() {
    "$sox" -n -r 22050 -c 1 -b 16 "$work/v.wav" synth "$2" sine "$3" tremolo 4 60 fade 0.05 "$2" 0.1
    "$oggenc" -Q -o "$1" "$work/v.wav"
}
voice "$out/briefing/picket_brief2.ogg" 1.5 330
voice "$out/briefing/alert_orders.ogg" 1.2 392
voice "$out/command_briefings/picket_cb1.ogg" 1.0 262
voice "$out/debriefing/picket_debrief1.ogg" 2.0 294
voice "$out/debriefing/fallback_debrief1.ogg" 2.0 620
