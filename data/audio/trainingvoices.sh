#!/bin/sh
# Speaks the instructor's lines of our training mission with espeak-ng, as
# 22050 Hz mono 16-bit PCM: the long lines come out above 100000 bytes (the
# game streams them), the short ones below (played as sounds).
#
#   trainingvoices.sh TRAINING_DIR
set -eu
out=$1
espeak=${ESPEAK:-espeak-ng}
sox=${SOX:-sox}
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# say NAME TEXT : one line in the instructor's voice.
say() {
    "$espeak" -v en+m2 -s 150 -p 45 -w "$work/raw.wav" "$2"
    "$sox" -D -R "$work/raw.wav" -r 22050 -c 1 -b 16 -e signed-integer "$out/$1" gain -n -3
}

say tr_welcome.wav "Welcome to the training range, pilot. First, cycle through the targets in the area with your target key. Take your time, the range is yours."
say tr_speed.wav "Good. Now set two thirds throttle, and hold your speed steady until I say so."
say tr_path.wav "Fly the circuit of buoys in order."
say tr_stop.wav "Now come to a full stop."
say tr_lock.wav "Turn to face the drone, target it in your reticle, and hold a missile lock on it."
say tr_shield.wav "Watch your front shield."
say tr_done.wav "Well done."
