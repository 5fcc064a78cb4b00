// Module state behind model.h, shared by the module's sources and its
// tests only: everyone else reaches a record through model_get_polymodel.
#ifndef MODEL_MODEL_INTERNAL_H
#define MODEL_MODEL_INTERNAL_H

#include "model/model.h"

// The table of loaded models; a model's slot is its number mod 128.
extern loaded_model Loaded_models[MAX_LOADED_MODELS];

#endif
