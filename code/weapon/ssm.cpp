// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/ssm.h"

void ssm_init()
{
    ENGINE_STUB();
}

void ssm_level_init()
{
    ENGINE_STUB();
}

void ssm_process()
{
    ENGINE_STUB();
}

void ssm_create(const vec3d *target, const vec3d *start, int ssm_index, const ssm_strike_plan *plan)
{
    ENGINE_STUB();
    (void)target;
    (void)start;
    (void)ssm_index;
    (void)plan;
}
