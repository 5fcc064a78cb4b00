/*
 * Vectors, matrices and angles.
 *
 * A matrix is three rows right, up, forward, each that axis of the frame in
 * its parent's coordinates; x points right, y up, z forward, and
 * right = up x forward. Angles are pitch, bank, heading in radians; a positive
 * pitch lowers the forward vector, a positive heading turns it toward +x.
 * Normalising a null vector yields (1, 0, 0) with length 1.
 */
#ifndef MATH_VECMAT_H
#define MATH_VECMAT_H

#include "globalincs/pstypes.h"

struct vec3d {
    float x, y, z;
};

struct matrix {
    vec3d rvec;  // right
    vec3d uvec;  // up
    vec3d fvec;  // forward
};

struct angles {
    float p;  // pitch
    float b;  // bank
    float h;  // heading
};

extern const vec3d vmd_zero_vector;
extern const matrix vmd_identity_matrix;

#endif
