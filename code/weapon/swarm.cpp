// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/swarm.h"

void turret_swarm_prune()
{
    ENGINE_STUB();
}

void ship_swarm_volley_frame(int shipnum)
{
    ENGINE_STUB();
    (void)shipnum;
}

void turret_swarm_volley_frame(int shipnum)
{
    ENGINE_STUB();
    (void)shipnum;
}

void turret_swarm_start(int parent_objnum, ship_subsys *turret, int weapon_class)
{
    ENGINE_STUB();
    // Until turret volleys exist, a swarm turret launches nothing.
    (void)parent_objnum;
    (void)turret;
    (void)weapon_class;
}

void ship_cscrew_volley_frame(int shipnum)
{
    ENGINE_STUB();
    (void)shipnum;
}

void swarm_reset_all()
{
    ENGINE_STUB();
}

int swarm_attach()
{
    ENGINE_STUB();
    return -1;
}

void swarm_release(int index)
{
    ENGINE_STUB();
    (void)index;
}

void swarm_steer(object *objp, float frame_time)
{
    ENGINE_STUB();
    (void)objp;
    (void)frame_time;
}
