// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body. No pair is ever made, so every
// object's pair count stays 0.

#include "object/objcollide.h"

void obj_pairs_reset()
{
    ENGINE_STUB();
}

void obj_add_pairs(object *a, object *b, int check_time, int add_to_end)
{
    ENGINE_STUB();
    (void)a;
    (void)b;
    (void)check_time;
    (void)add_to_end;
}

void obj_remove_pairs(object *obj)
{
    ENGINE_STUB();
    obj->num_pairs = 0;
}

void obj_check_all_collisions()
{
    ENGINE_STUB();
}

int collide_free_weapon_slots()
{
    ENGINE_STUB();
    return 0;
}

void obj_pairs_free()
{
    ENGINE_STUB();
}
