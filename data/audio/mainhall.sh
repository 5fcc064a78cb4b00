#!/bin/sh
# Writes the sounds of our main hall, made by sox from parameters of our own:
# the deck's low hum (a loop), the door's opening and closing hiss, two
# intercom chimes, the beacon's tick and the radar's ping.
#
#   mainhall.sh OUTDIR
set -eu
out=$1
sox=${SOX:-sox}
mkdir -p "$out"

# pcm NAME SECONDS SYNTH... : a 16-bit mono 22050 Hz PCM file.
pcm() {
    name=$1 seconds=$2
    shift 2
    "$sox" -D -R -n -r 22050 -c 1 -b 16 -e signed-integer "$out/$name" synth "$seconds" "$@"
}

# The hum loops without a seam: whole periods of both tones in two seconds.
pcm hall_hum.wav 2 sine 55 sine 110 tremolo 0.5 20 vol 0.35
pcm door_open.wav 0.6 pinknoise sine 300:900 fade 0.05 0.6 0.2 vol 0.4
pcm door_close.wav 0.6 pinknoise sine 900:300 fade 0.05 0.6 0.2 vol 0.4
pcm intercom1.wav 1.2 sine 660 sine 880 fade 0.02 1.2 0.5 vol 0.35
pcm intercom2.wav 1.2 sine 880 sine 587 fade 0.02 1.2 0.5 vol 0.35
pcm beacon.wav 0.08 square 1500 fade 0 0.08 0.05 vol 0.2
pcm radar.wav 0.4 sine 1320 fade 0 0.4 0.35 vol 0.3
