#!/bin/sh
# Writes an empty mouse mask: every pixel holds palette index 255, which no
# screen uses for a button, so nothing under it can be clicked.
#
#   mask.sh OUTFILE WIDTH HEIGHT
#
# The remap onto a palette of 256 distinct colours fixes the index: the
# mask's one colour is that palette's last entry.
set -eu
out=$1
convert=${CONVERT:-convert}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$convert" -size 1x256 gradient:'#000010'-'#ff00ff' -rotate 90 +repage "$work/palette.png"
"$convert" -size "${2}x${3}" xc:'#ff00ff' -remap "$work/palette.png" -type Palette "PCX:$out"
