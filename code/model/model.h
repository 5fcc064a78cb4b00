/*
 * Loaded models: the model files in memory, addressed by model number.
 *
 * Only the fields other modules touch so far are laid out; the rest of the
 * record arrives with the model code.
 */
#ifndef MODEL_MODEL_H
#define MODEL_MODEL_H

#include "globalincs/pstypes.h"

#define MAX_LOADED_MODELS 128
#define MAX_MODEL_DETAIL_LEVELS 8

// A ship class's subsystem definition (laid out with the ship tables).
struct model_subsystem_info;

// One submodel of a loaded model (the fields used so far).
struct submodel_info {
    char name[32];
    int parent;  // tree links: -1 none
    int child_count;
    int first_child;
    int next_sibling;
};

// One model file in memory (the fields used so far).
struct loaded_model {
    int id;  // the model number
    int version;
    char filename[64];
    int flags;
    int detail_level_count;  // at most MAX_MODEL_DETAIL_LEVELS
    int detail_level_roots[MAX_MODEL_DETAIL_LEVELS];  // root submodel per level, finest first
    int submodel_count;
    submodel_info *submodels;  // submodel_count entries
};

extern loaded_model Loaded_models[MAX_LOADED_MODELS];

// Once at start-up: empties the model table; unloading all runs at exit.
void model_init();

// Releases every loaded model (also run at exit).
void model_unload_all();

// Loads a model file (or counts one more use of a loaded one): the model
// number, -1 when it cannot be loaded. must_exist makes a missing file fatal;
// duplicate forces a new copy.
int model_load(const char *filename, int n_subsystems = 0, model_subsystem_info *subsystems = nullptr, int must_exist = 0, int duplicate = 0);

// The number of polygons of a submodel of a loaded model.
int model_count_polys(int model_num, int submodel);

// The record of model number n (slot n mod 128); null for a negative number.
loaded_model *model_get_polymodel(int n);

#endif
