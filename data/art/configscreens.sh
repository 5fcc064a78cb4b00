#!/bin/sh
# Draws the pictures of the control configuration and hotkey screens that
# are not screen art:
#
#   configscreens.sh INTERFACE_DIR
#
# INTERFACE_DIR gets:
#   WingDesignator.pcx        the wing mark of the hotkey list (one form for
#                             both resolutions): two swept wings, 16 x 10;
#   ControlConfigPalette.pcx  the control configuration screen's interface
#                             palette;
#   HotkeyPalette.pcx         the hotkey screen's interface palette.
set -eu
out=$1
convert=${CONVERT:-convert}

"$convert" -size 16x10 xc:black +antialias -fill '#b9b9ff' -stroke none \
    -draw "polygon 0,9 7,0 7,3 3,9" -draw "polygon 15,9 8,0 8,3 12,9" \
    -type Palette -colors 8 "PCX:$out/WingDesignator.pcx"
"$convert" -size 256x1 gradient:'#000000'-'#b4b4dc' +antialias -colors 64 -type Palette \
    "PCX:$out/ControlConfigPalette.pcx"
"$convert" -size 256x1 gradient:'#000000'-'#a0a0c8' +antialias -colors 64 -type Palette \
    "PCX:$out/HotkeyPalette.pcx"
