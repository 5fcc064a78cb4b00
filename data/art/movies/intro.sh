#!/bin/sh
# Writes the start-up movie "intro.ogg": the scene of intro_scene.cv2 filmed
# by our engine (15 seconds at 20 frames per second), with its music made by
# sox, encoded by ffmpeg as Ogg Theora (640 x 480, 4:2:0, as the player
# needs) with Vorbis sound. The night is lifted a little in the encoding so
# that the dark hulls read on any screen.
#
#   intro.sh OUT.ogg
set -eu
out=$1
here=$(cd "$(dirname "$0")" && pwd)
ffmpeg=${FFMPEG:-ffmpeg}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$here/film.sh" "$work/frames" "$here/intro_scene.cv2" 300 20 7
sh "$here/music.sh" "$work/music.wav" 22050 3.75 "A3+C4+E4 F3+A3+C4 C3+E3+G3 G3+B3+D4" 0.46875 \
    "E5 - C5 D5 E5 - G5 - A5 - - G5 E5 - D5 C5 D5 - A4 C5 D5 - E5 D5 C5 - - - G4 - - -"
"$ffmpeg" -v error -y -framerate 20 -i "$work/frames/frm%04d.tga" -i "$work/music.wav" \
    -vf "scale=640:480,eq=gamma=1.6" \
    -c:v libtheora -q:v 6 -pix_fmt yuv420p -c:a libvorbis -q:a 3 -shortest -f ogg "$out"
