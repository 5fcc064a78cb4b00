#!/bin/sh
# Writes the description of the warp-hole model for tofgen: a shallow funnel
# of SEGMENTS triangles around the z axis, radius 20 (the warp effect scales
# it by the hole's radius / 20), its mouth facing +z and its throat 8 units
# behind, textured with the warp-hole animation (the effect replaces the
# texture with the hole's current frame).
#
#   warp.sh OUT.tofd SEGMENTS
set -eu
out=$1
segments=$2

awk -v n="$segments" 'BEGIN {
    pi = 3.14159265358979
    r = 20; depth = -8
    printf "version 2117\ntexture warp_hole\nsubmodel funnel\n"
    for (j = 0; j < n; j++) {
        a0 = 2 * pi * j / n; a1 = 2 * pi * (j + 1) / n
        x0 = r * cos(a0); y0 = r * sin(a0); x1 = r * cos(a1); y1 = r * sin(a1)
        u0 = 0.5 + 0.49 * cos(a0); v0 = 0.5 + 0.49 * sin(a0)
        u1 = 0.5 + 0.49 * cos(a1); v1 = 0.5 + 0.49 * sin(a1)
        printf "  polygon %f %f 0  %f %f 0  0 0 %f uv %f %f  %f %f  0.5 0.5 texture 0\n",
            x0, y0, x1, y1, depth, u0, v0, u1, v1
    }
    printf "end\ndetail funnel\n"
}' >"$out"
