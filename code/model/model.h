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

struct model_subsystem_info;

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

// Loads a model file (or counts one more use of a loaded one): the model
// number, -1 when it cannot be loaded. must_exist makes a missing file fatal;
// duplicate forces a new copy.
int model_load(const char *filename, int n_subsystems = 0, model_subsystem_info *subsystems = nullptr, int must_exist = 0, int duplicate = 0);

// Takes one use away (force: releases at once); the model goes when no
// use remains.
void model_unload(int model_num, int force = 0);

// The model's overall radius; 0 when it is not loaded.
float model_get_radius(int model_num);

// Render flags of model_render (the bits the callers so far use).
#define MRF_LOCK_DETAIL 0x40
#define MRF_NO_POLYS 0x80
#define MRF_UNLIT 0x100
#define MRF_OUTLINE_NO_COLOR 0x4000
#define MRF_NO_CULL 0x100000

// Draws the model at pos with orientation orient under the render flags;
// objnum is the object drawn (-1 none).
void model_render(int model_num, const matrix *orient, const vec3d *pos, uint flags, int objnum = -1, int reserved = -1, const int *replacement_textures = nullptr);

#endif
