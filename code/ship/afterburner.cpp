// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/afterburner.h"

void afterburner_start(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void afterburner_stop(object *obj, int key_released)
{
    ENGINE_STUB();
    (void)obj;
    (void)key_released;
}

void afterburner_reset_level()
{
    ENGINE_STUB();
}

void afterburner_process(object *obj, float frametime)
{
    ENGINE_STUB();
    (void)obj;
    (void)frametime;
}
