// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "model/model.h"

int model_collide(model_collision_query *mc)
{
    ENGINE_STUB();
    mc->hit_count = 0;
    mc->hit_shield_face = -1;
    mc->hit_texture = -1;
    mc->hit_on_edge = 0;
    return 0;
}
