#!/bin/sh
# Writes the cutscene "patrol.mve" ("Night Patrol"): the scene of
# patrol_scene.cv2 filmed by our engine (12 seconds at 15 frames per
# second), scaled by ffmpeg to 320 x 240, with its music made by sox, put
# into an MVE file by our writer (16-bit blocks within a small tolerance,
# DPCM sound).
#
#   patrol.sh OUT.mve
set -eu
out=$1
here=$(cd "$(dirname "$0")" && pwd)
ffmpeg=${FFMPEG:-ffmpeg}
mvegen=${MVEGEN:?}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$here/film.sh" "$work/frames" "$here/patrol_scene.cv2" 180 15 11
sh "$here/music.sh" "$work/music.wav" 22050 3 "D3+F3+A3 A#2+D3+F3 F3+A3+C4 C3+E3+G3" 0.375 \
    "A4 - D5 - F5 - E5 D5 C5 - A4 - A#4 - D5 - F5 - - - E5 - C5 - A4 - C5 - D5 - - - - - - -"
"$ffmpeg" -v error -y -framerate 15 -i "$work/frames/frm%04d.tga" \
    -vf "scale=320:240,eq=gamma=2.1" -f image2pipe -c:v ppm "$work/frames.ppm"
cat >"$work/patrol.mvd" <<MVD
# Night Patrol: 320 x 240 true colour at 15 frames per second.
depth 16
blocks 40 30
fps 15
audio dpcm 1 22050
sound music.wav
tolerance 2
show 180 frames frames.ppm
MVD
"$mvegen" -o "$out" "$work/patrol.mvd"
