// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "model/model.h"

loaded_model Loaded_models[MAX_LOADED_MODELS];

loaded_model *model_get_polymodel(int n)
{
    ENGINE_STUB();
    if (n < 0) {
        return nullptr;
    }
    return &Loaded_models[n % MAX_LOADED_MODELS];
}
