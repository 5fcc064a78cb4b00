// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/ship.h"

int shield_point_quadrant(const vec3d *pnt)
{
    ENGINE_STUB();
    int quadrant = 0;
    if (pnt->x < pnt->z) {
        quadrant |= 1;
    }
    if (pnt->x < -pnt->z) {
        quadrant |= 2;
    }
    return quadrant;
}

int ship_is_shield_up(const object *objp, int quadrant)
{
    ENGINE_STUB();
    if (objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return 0;
    }
    const ship *shipp = &Ships[objp->instance];
    if (quadrant >= 0 && quadrant < 4) {
        const float quad_max = obj_get_max_shield_quad(objp);
        const float floor = 0.1f * quad_max > 2.0f ? 0.1f * quad_max : 2.0f;
        return objp->shield_quadrant[quadrant] > floor;
    }
    float total = 0.0f;
    for (int i = 0; i < 4; i++) {
        total += objp->shield_quadrant[i];
    }
    const float floor = 0.1f * shipp->ship_max_shield_strength > 8.0f ? 0.1f * shipp->ship_max_shield_strength : 8.0f;
    return total > floor;
}

void shield_hit_add_point(int objnum, int tri_num, const vec3d *hitpos)
{
    ENGINE_STUB();
    (void)objnum;
    (void)tri_num;
    (void)hitpos;
}
