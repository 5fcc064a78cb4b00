#!/bin/sh
# Writes the description of a sky sphere for tofgen: a sphere of SEGMENTS
# slices and RINGS bands with its faces turned inwards (the eye sits at its
# centre), textured with TEXTURE wrapped once around and once from pole to
# pole.
#
#   skysphere.sh OUT.tofd RADIUS SEGMENTS RINGS TEXTURE
set -eu
out=$1
radius=$2
segments=$3
rings=$4
texture=$5

awk -v r="$radius" -v n="$segments" -v m="$rings" -v tex="$texture" 'BEGIN {
    pi = 3.14159265358979
    printf "version 2117\ntexture %s\nsubmodel sky\n", tex
    for (i = 0; i < m; i++) {
        t0 = pi * i / m; t1 = pi * (i + 1) / m
        v0 = i / m; v1 = (i + 1) / m
        for (j = 0; j < n; j++) {
            a0 = 2 * pi * j / n; a1 = 2 * pi * (j + 1) / n
            u0 = j / n; u1 = (j + 1) / n
            x00 = r * sin(t0) * cos(a0); y00 = r * cos(t0); z00 = r * sin(t0) * sin(a0)
            x01 = r * sin(t0) * cos(a1); y01 = r * cos(t0); z01 = r * sin(t0) * sin(a1)
            x10 = r * sin(t1) * cos(a0); y10 = r * cos(t1); z10 = r * sin(t1) * sin(a0)
            x11 = r * sin(t1) * cos(a1); y11 = r * cos(t1); z11 = r * sin(t1) * sin(a1)
            # The bands at the poles are triangles; the others are quads. The
            # winding makes each face look at the centre.
            if (i == 0) {
                printf "  polygon %f %f %f  %f %f %f  %f %f %f uv %f %f  %f %f  %f %f texture 0\n",
                    x00, y00, z00,  x10, y10, z10,  x11, y11, z11,  u0, v0,  u0, v1,  u1, v1
            } else if (i == m - 1) {
                printf "  polygon %f %f %f  %f %f %f  %f %f %f uv %f %f  %f %f  %f %f texture 0\n",
                    x00, y00, z00,  x10, y10, z10,  x01, y01, z01,  u0, v0,  u0, v1,  u1, v0
            } else {
                printf "  polygon %f %f %f  %f %f %f  %f %f %f  %f %f %f uv %f %f  %f %f  %f %f  %f %f texture 0\n",
                    x00, y00, z00,  x10, y10, z10,  x11, y11, z11,  x01, y01, z01,  u0, v0,  u0, v1,  u1, v1,  u1, v0
            }
        }
    }
    printf "end\ndetail sky\n"
}' >"$out"
