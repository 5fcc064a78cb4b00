// Placeholder for model collision until it is built: it keeps its contract
// from model.h with the simplest honest body.

#include "model/model.h"

int model_collide(model_collision_query *query)
{
    ENGINE_STUB();
    (void)query;
    return 0;
}
