#!/bin/sh
# Speaks the bundled radio voices named by "messages.tbl": our own lines,
# spoken by espeak-ng in one voice per persona, then band-limited by sox
# like a radio and written as 22050 Hz mono 16-bit PCM.
#
#   radio.sh PERSONAS_DIR
set -eu
out=$1
espeak=${ESPEAK:-espeak-ng}
sox=${SOX:-sox}
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# say NAME VOICE PITCH TEXT : one line in one voice.
say() {
    name=$1 voice=$2 pitch=$3 text=$4
    "$espeak" -v "$voice" -s 165 -p "$pitch" -w "$work/raw.wav" "$text"
    "$sox" -D -R "$work/raw.wav" -r 22050 -c 1 -b 16 -e signed-integer "$out/$name" \
        highpass 300 lowpass 3400 gain -n -3
}

# The fleet's watch officer.
say FW_Arrive.wav en+m3 35 "Hostile contacts jumping in. Weapons free."
say FW_Tender.wav en+m3 35 "A tender is on its way to you."
say FW_Stray.wav en+m3 35 "Return to the operation area at once."
say FW_StrayLast.wav en+m3 35 "Last warning. Return now or be treated as a deserter."

# The wing lead.
say HL_Attack.wav en+m1 55 "Engaging your target now."
say HL_Check6.wav en+m1 55 "Break off! Somebody is on your tail!"
say HL_Engage.wav en+m1 55 "Copy that, engaging."
say HL_Help.wav en+m1 55 "I am hit hard, I need cover!"
say HL_Yes.wav en+m1 55 "Affirmative."
say HL_Death.wav en+m1 70 "I am going down!"

# The wing second.
say HS_Check6.wav en+f2 60 "Watch your back, bandit behind you!"
say HS_Help.wav en+f2 60 "Taking heavy fire, get them off me!"
say HS_Yes.wav en+f2 60 "Roger."
say HS_Death.wav en+f2 75 "Eject, eject!"

# The watch officer saying a wing lead's line.
say TC_Help.wav en+m3 35 "Your wingman is hit hard and needs cover."
