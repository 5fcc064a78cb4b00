#include "math/vecmat.h"

const vec3d vmd_zero_vector = {0.0f, 0.0f, 0.0f};
const matrix vmd_identity_matrix = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
