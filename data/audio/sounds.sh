#!/bin/sh
# Writes the bundled game sounds: tones, sweeps and noise bursts with fades,
# made by sox from our own parameters. The set covers every reader of the
# engine: 8-bit and 16-bit PCM, mono and stereo, Microsoft ADPCM and Ogg
# Vorbis (oggenc).
#
#   sounds.sh OUTDIR
set -eu
out=$1
sox=${SOX:-sox}
oggenc=${OGGENC:-oggenc}
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# pcm NAME RATE CHANNELS BITS SECONDS SYNTH... : a PCM file.
pcm() {
    name=$1 rate=$2 channels=$3 bits=$4 seconds=$5
    shift 5
    if [ "$bits" = 8 ]; then enc=unsigned-integer; else enc=signed-integer; fi
    "$sox" -D -R -n -r "$rate" -c "$channels" -b "$bits" -e "$enc" "$out/$name" synth "$seconds" "$@"
}

# adpcm NAME RATE CHANNELS SECONDS SYNTH... : a Microsoft ADPCM file.
adpcm() {
    name=$1 rate=$2 channels=$3 seconds=$4
    shift 4
    "$sox" -D -R -n -r "$rate" -c "$channels" -e ms-adpcm "$out/$name" synth "$seconds" "$@"
}

# vorbis NAME RATE CHANNELS SECONDS SYNTH... : an Ogg Vorbis file.
vorbis() {
    name=$1 rate=$2 channels=$3 seconds=$4
    shift 4
    "$sox" -D -R -n -r "$rate" -c "$channels" -b 16 -e signed-integer "$work/source.wav" synth "$seconds" "$@"
    "$oggenc" -Q --serial 1 -q 2 -o "$out/$name" "$work/source.wav"
}

# Interface: short clicks and beeps.
pcm click.wav 22050 1 8 0.05 square 1200 fade 0 0.05 0.03 vol 0.5
pcm hover.wav 11025 1 8 0.04 sine 2400 fade 0 0.04 0.03 vol 0.3
pcm select.wav 22050 1 16 0.12 sine 660:990 fade 0 0.12 0.05 vol 0.5
pcm back.wav 22050 1 16 0.12 sine 990:660 fade 0 0.12 0.05 vol 0.5
pcm fail.wav 22050 1 16 0.25 square 180 fade 0 0.25 0.1 vol 0.4
pcm beep.wav 22050 1 8 0.1 sine 880 fade 0 0.1 0.04 vol 0.5

# Voice chat: the start and end marks of a played message, in the voice
# output's own format (8-bit unsigned mono at 11025 Hz), copied around the
# decoded voice as they are.
pcm voice_start.wav 11025 1 8 0.15 sine 1500 fade 0 0.15 0.03 vol 0.5
pcm voice_end.wav 11025 1 8 0.15 sine 700 fade 0 0.15 0.03 vol 0.5

# Weapons, hits and explosions.
pcm laser.wav 22050 1 16 0.25 sine 1800:300 fade 0 0.25 0.15 vol 0.6
# The beam: a rising charge, a steady hum that loops without a seam (110
# whole periods in its second) and a falling discharge.
pcm beam_up.wav 22050 1 16 1.5 sine 80:600 fade 0.2 1.5 0.1 vol 0.5
pcm beam_loop.wav 22050 1 16 1.0 square 110 vol 0.3
pcm beam_down.wav 22050 1 16 0.8 sine 600:60 fade 0 0.8 0.5 vol 0.5
adpcm hit.wav 22050 1 0.2 whitenoise fade 0 0.2 0.18 vol 0.6
vorbis missile.ogg 22050 1 0.6 pinknoise sine 400:900 fade 0.05 0.6 0.3 vol 0.5
vorbis explosion.ogg 22050 2 1.2 brownnoise fade 0 1.2 1.0 vol 0.9

# Engines, alarms and effects.
adpcm engine.wav 22050 2 1.0 sine 70 sine 105 vol 0.5
pcm alarm.wav 22050 2 16 0.6 square 600 square 800 fade 0 0.6 0.1 vol 0.3
vorbis warp.ogg 22050 1 1.5 pinknoise sine 100:1200 fade 0.2 1.5 0.5 vol 0.6
pcm shield.wav 22050 1 16 0.3 pinknoise fade 0 0.3 0.25 vol 0.4
vorbis flyby.ogg 22050 1 0.8 brownnoise sine 900:200 fade 0.3 0.8 0.4 vol 0.7
