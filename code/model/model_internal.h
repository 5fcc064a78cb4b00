// Module state behind model.h, shared by the module's sources and its
// tests only: everyone else reaches a record through model_get_polymodel.
#ifndef MODEL_MODEL_INTERNAL_H
#define MODEL_MODEL_INTERNAL_H

#include "model/model.h"

// The table of loaded models; a model's slot is its number mod 128.
extern loaded_model Loaded_models[MAX_LOADED_MODELS];

// The render flags of the model being drawn and its object number (-1
// none); after a draw, those of the last one.
uint model_render_get_flags();
int model_render_get_objnum();

#endif
