// Placeholder for model collision until it is built: it keeps its contract
// from model.h with the simplest honest body.

#include "model/model.h"

int model_collide(model_collision_query *query)
{
    ENGINE_STUB();
    query->hit_count = 0;
    query->hit_shield_face = -1;
    query->hit_texture = -1;
    query->hit_on_edge = 0;
    return 0;
}

void model_collide_ensure_points(int count)
{
    ENGINE_STUB();
    (void)count;
}
