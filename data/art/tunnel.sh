#!/bin/sh
# Writes the description of a subspace tunnel model for tofgen: an open tube
# of SEGMENTS faces around the z axis, faces turned inwards (the eye flies
# inside it), textured with "subspace_tunnel" wrapped once around and
# repeated along its length.
#
#   tunnel.sh OUT.tofd RADIUS LENGTH SEGMENTS
set -eu
out=$1
radius=$2
length=$3
segments=$4

awk -v r="$radius" -v len="$length" -v n="$segments" 'BEGIN {
    pi = 3.14159265358979
    z0 = -len / 2; z1 = len / 2
    printf "version 2117\ntexture subspace_tunnel\nsubmodel tunnel\n"
    for (j = 0; j < n; j++) {
        a0 = 2 * pi * j / n; a1 = 2 * pi * (j + 1) / n
        x0 = r * cos(a0); y0 = r * sin(a0); x1 = r * cos(a1); y1 = r * sin(a1)
        u0 = j / n; u1 = (j + 1) / n
        # Reversed winding: the face looks at the axis.
        printf "  polygon %f %f %f  %f %f %f  %f %f %f  %f %f %f uv %f 4  %f 4  %f 0  %f 0 texture 0\n",
            x0, y0, z1,  x1, y1, z1,  x1, y1, z0,  x0, y0, z0,  u0, u1, u1, u0
    }
    printf "end\ndetail tunnel\n"
}' >"$out"
