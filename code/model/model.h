/*
 * Loaded models: the model files in memory, addressed by model number.
 *
 * Only the fields other modules touch so far are laid out; the rest of the
 * record arrives with the model code.
 */
#ifndef MODEL_MODEL_H
#define MODEL_MODEL_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#define MAX_LOADED_MODELS 128
#define MAX_MODEL_BANK_SLOTS 25

// One gun or missile bank.
struct model_fire_bank {
    int slot_count;
    vec3d points[MAX_MODEL_BANK_SLOTS];
    vec3d normals[MAX_MODEL_BANK_SLOTS];
};

struct loaded_model {
    int id;  // the model number
    vec3d box_min;
    vec3d box_max;
    int gun_bank_count;
    model_fire_bank *gun_banks;
};

extern loaded_model Loaded_models[MAX_LOADED_MODELS];

// The record of model number n (slot n mod 128); null for a negative number.
loaded_model *model_get_polymodel(int n);

#endif
