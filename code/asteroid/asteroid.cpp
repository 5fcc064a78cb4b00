// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "asteroid/asteroid.h"

asteroid_field Asteroid_field;

void asteroid_delete(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void asteroid_pre_move(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void asteroid_process(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void asteroid_render(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}
