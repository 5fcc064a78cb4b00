/*
 * Octant boxes for the shield mesh, shared by the octant builder and the
 * collision code. A shield mesh usually reaches past the hull's box, which
 * the model's octants split: its faces are filed and tested in the octants
 * grown outward to the box around both, split at the same centre.
 */
#ifndef MODEL_MODELOCTANT_H
#define MODEL_MODELOCTANT_H

#include "model/model.h"

// The model's box grown to take in every shield vertex.
void model_shield_outer_box(const loaded_model *pm, vec3d *outer_min, vec3d *outer_max);
// Octant i (0..7) of the box outer_min..outer_max, split at the centre of
// the model's own box.
void model_octant_box_within(const loaded_model *pm, int i, const vec3d *outer_min, const vec3d *outer_max,
                             vec3d *box_min, vec3d *box_max);

#endif
