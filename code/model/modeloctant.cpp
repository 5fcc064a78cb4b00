// Placeholders for the model octants until they are built: each keeps its
// contract from model.h with the simplest honest body.

#include "model/model.h"

void model_octants_create(loaded_model *pm)
{
    ENGINE_STUB();
    memset(pm->octants, 0, sizeof(pm->octants));
}

void model_octants_free(loaded_model *pm)
{
    ENGINE_STUB();
    memset(pm->octants, 0, sizeof(pm->octants));
}
