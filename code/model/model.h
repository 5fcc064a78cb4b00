/*
 * Models: loaded model files, their rendering and collision.
 *
 * Only the render state that the renderer's polygon paths read is declared
 * so far.
 */
#ifndef MODEL_MODEL_H
#define MODEL_MODEL_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

// The renderer's cloak-texture value of the model being drawn (-1 none).
int model_render_get_cloak_texture();
// The cloak intensity (0 to 255) drawn with the cloak map bitmap.
int model_render_get_cloak_alpha();
// The light factor of the model being drawn (1.0 = full light).
float model_render_get_light_factor();
// The world point that a submodel's stored vertex points are relative to:
// the model's position plus the running sum of submodel offsets.
void model_render_get_submodel_origin(vec3d *origin);

#endif
