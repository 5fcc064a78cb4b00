#!/bin/sh
# Writes the bundled music: one soundtrack of fourteen short patterns and the
# menu tracks, all Ogg Vorbis at 22050 Hz mono, made by sox from tones and
# rhythms of our own and encoded by oggenc. A pattern is three measures of one
# second (22050 samples per measure, as "music.tbl" says); each has its own
# pitch, timbre and pulse so that a recording tells them apart.
#
#   music.sh OUTDIR
set -eu
out=$1
sox=${SOX:-sox}
oggenc=${OGGENC:-oggenc}
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# track NAME SECONDS SYNTH... : a mono 22050 Hz Ogg Vorbis file.
track() {
    name=$1 seconds=$2
    shift 2
    "$sox" -D -R -n -r 22050 -c 1 -b 16 -e signed-integer "$work/source.wav" synth "$seconds" "$@"
    "$oggenc" -Q --serial 1 -q 1 -o "$out/$name" "$work/source.wav"
}

# Normal: soft sines, slow pulse.
track m1_nrml1.ogg 3 sine 220 tremolo 2 60 vol 0.5
track m1_nrml2.ogg 3 sine 247 tremolo 2 60 vol 0.5
track m1_nrml3.ogg 3 sine 262 tremolo 4 60 vol 0.5
# Arrivals: rising sweeps for allies, falling square tones for enemies.
track m1_aarv1.ogg 3 sine 523:784 tremolo 3 40 vol 0.5
track m1_aarv2.ogg 3 sine 587:880 tremolo 6 40 vol 0.5
track m1_earv1.ogg 3 square 110:82 tremolo 3 50 vol 0.3
track m1_earv2.ogg 3 square 98:73 tremolo 6 50 vol 0.3
# Battle: fast pulses.
track m1_bttl1.ogg 3 square 147 tremolo 8 80 vol 0.3
track m1_bttl2.ogg 3 square 165 tremolo 8 80 vol 0.3
track m1_bttl3.ogg 3 sawtooth 175 tremolo 6 80 vol 0.3
# Failure, victory, death.
track m1_fail1.ogg 3 sine 196:98 vol 0.5
track m1_vict1.ogg 3 sine 392 tremolo 3 30 vol 0.5
track m1_vict2.ogg 3 sine 440 tremolo 1.5 30 vol 0.5
track m1_dead1.ogg 3 brownnoise fade 0 3 2 vol 0.6

# Menu tracks: a little longer, each with its own chord of pulses.
track menu_hall.ogg 6 sine 196 tremolo 0.5 50 vol 0.4
track menu_brief.ogg 6 sine 294 tremolo 1 50 vol 0.4
track menu_success.ogg 6 sine 330 tremolo 2 40 vol 0.4
track menu_average.ogg 6 sine 277 tremolo 2 40 vol 0.4
track menu_failure.ogg 6 sine 185 tremolo 2 40 vol 0.4
track menu_cinema.ogg 6 triangle 349 tremolo 1 50 vol 0.4
